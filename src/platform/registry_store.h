#pragma once
// The keys and values of one registry root, and the text file that holds them.
//
// The file is meant to be read and, in an emergency, edited by a person:
//
//   VeliroRegistry 1
//   ; HKEY_LOCAL_MACHINE
//   [SOFTWARE\\Zantor\\FULLDATA]
//   @="the key's default value"
//   "FullDataPath"="D:\\Full Data"
//   "Version"=dword:004c4b41
//   "Path"=str(2):"%ProgramFiles%\\Veliro"
//   "Blob"=hex(3):01,ff,20
//
// The first line names the format. Every key has a section holding its path (the case of its
// first creation); a key without values still has one, and the root itself is "[]". Values follow
// their key's section in the order they were first set: "@" is the default value, other names are
// quoted. Quoted text escapes backslash and quote (\\, \"), line breaks and tab (\n, \r, \t) and
// other control characters (\xHH); key paths in sections use the same escapes. REG_SZ is a quoted
// text, REG_EXPAND_SZ str(2): before one, REG_DWORD eight hex digits, and any other type its bytes
// as hex(type). Blank lines and lines starting with ";" are ignored. Anything else makes the file
// damaged: it is reported, never guessed at.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace host {

class RegistryStore {
 public:
  struct NamedValue {
    std::string name;  // empty for the default value
    RegistryValue value;
  };
  struct Key {
    std::string path;  // components joined by "\", as first created
    std::vector<NamedValue> values;
  };

  RegistryStore();

  // nullopt when the text is not a store file; an empty text is an empty store.
  static std::optional<RegistryStore> Parse(std::string_view text);
  // `title` goes into the comment below the format line.
  std::string Serialize(std::string_view title) const;

  // Keys are addressed by paths whose components are separated by "\"; empty components are
  // ignored, so "" and "\" name the root, which always exists.
  const Key* Find(std::string_view path) const;
  Key* Find(std::string_view path);
  // The key, created with its missing parents; new components keep the case given here.
  Key& Create(std::string_view path);
  bool HasSubKeys(std::string_view path) const;
  std::vector<std::string> SubKeyNames(std::string_view path) const;
  // Removes a key and everything below it; the root only loses its values and subkeys.
  void RemoveTree(std::string_view path);

  // Every key, the root first, parents before their subkeys.
  template <typename Visit>
  void ForEachKey(Visit&& visit) const {
    for (const auto& [lowerPath, key] : keys_) visit(key);
  }

  static const NamedValue* FindValue(const Key& key, std::string_view name);
  static NamedValue* FindValue(Key& key, std::string_view name);

 private:
  using KeyMap = std::map<std::string, Key>;  // by path in lower case
  KeyMap::const_iterator SubtreeBegin(const std::string& lowerPath) const;
  KeyMap::const_iterator SubtreeEnd(const std::string& lowerPath) const;

  KeyMap keys_;
};

// The root's store as it is on disk now (empty when it has no file); nullopt with the last error
// set when the file cannot be read or is damaged.
std::optional<RegistryStore> LoadRegistryStore(RegistryRoot root);

}  // namespace host
