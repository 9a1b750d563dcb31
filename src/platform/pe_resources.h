#pragma once
// The resources of a Windows program file (PE32 or PE32+), read from the file without loading the
// program: the install program's script and the version resource. Every offset and size the file
// gives is checked against the file, so a damaged or hostile program gives a clear failure.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/win_types.h"

namespace host {

// Fixed values of the program file format, shared with the program builder of the tests.
namespace pe {
inline constexpr std::uint16_t kDosSignature = 0x5A4D;  // "MZ"
inline constexpr std::uint32_t kPeHeaderOffsetField = 0x3C;
inline constexpr std::uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
inline constexpr std::uint16_t kPe32Magic = 0x10B;
inline constexpr std::uint16_t kPe32PlusMagic = 0x20B;
inline constexpr std::uint32_t kResourceDirectoryIndex = 2;
inline constexpr std::uint32_t kSectionHeaderSize = 40;
// In a resource directory entry: the name is a string, or the target is a further directory.
inline constexpr std::uint32_t kHighBit = 0x80000000;
}  // namespace pe

inline constexpr std::uint16_t RT_VERSION = 16;
inline constexpr std::uint16_t LANG_NEUTRAL = 0;

// A resource type or name: a number, or a text compared without regard to ASCII case as Windows
// compares resource names.
class ResourceKey {
 public:
  // Implicit, so that a lookup reads Find("SOURCEDATA", 200) or Find(RT_VERSION, 1).
  ResourceKey(std::uint16_t number) : isNumber_(true), number_(number) {}  // NOLINT
  ResourceKey(std::string_view name);                                      // NOLINT
  ResourceKey(const char* name) : ResourceKey(std::string_view(name)) {}   // NOLINT

  bool IsNumber() const noexcept { return isNumber_; }
  std::uint16_t number() const noexcept { return number_; }
  const std::u16string& name() const noexcept { return name_; }  // upper case

  bool Matches(std::uint16_t number) const noexcept { return IsNumber() && number_ == number; }
  bool Matches(std::u16string_view name) const noexcept;
  friend bool operator<(const ResourceKey& a, const ResourceKey& b) noexcept;
  friend bool operator==(const ResourceKey& a, const ResourceKey& b) noexcept = default;

 private:
  bool isNumber_ = false;
  std::uint16_t number_ = 0;
  std::u16string name_;
};

class PeResources {
 public:
  // Reads the headers of a program file. nullopt with the last error set when the file cannot be
  // read, and with ERROR_BAD_EXE_FORMAT when it is not a sound program file.
  static std::optional<PeResources> Open(std::string_view windowsPath);
  static std::optional<PeResources> OpenHost(const std::string& hostPath);

  // The bytes of a resource, in the wanted language, else the neutral one, else the first one the
  // file lists. nullopt with ERROR_RESOURCE_*_NOT_FOUND when the program has no such resource and
  // ERROR_BAD_EXE_FORMAT when its resource tree is damaged.
  std::optional<std::string> Find(const ResourceKey& type, const ResourceKey& name,
                                  std::optional<std::uint16_t> language = std::nullopt);

 private:
  struct Section {
    std::uint32_t virtualAddress;
    std::uint32_t virtualSize;
    std::uint32_t rawSize;
    std::uint32_t rawOffset;
  };
  struct DirectoryEntry {
    ResourceKey key;
    bool isDirectory;
    std::uint32_t offset;  // of a directory or a data entry, from the start of the tree
  };

  static std::optional<PeResources> Read(std::optional<File> file);
  bool ReadHeaders();
  std::optional<std::string> ReadRva(std::uint32_t rva, std::uint32_t size);
  // Bytes of the resource tree, `offset` counted from its root.
  std::optional<std::string> ReadTree(std::uint64_t offset, std::uint64_t size);
  std::optional<std::vector<DirectoryEntry>> ReadDirectory(std::uint32_t offset);
  std::optional<std::u16string> ReadName(std::uint32_t offset);
  std::optional<DirectoryEntry> Select(const ResourceKey& key, std::uint32_t directoryOffset,
                                       DWORD notFoundError);

  File file_;
  std::uint64_t fileSize_ = 0;
  std::vector<Section> sections_;
  std::uint32_t resourceRva_ = 0;
  // The resource tree's place in the file: from its root to the end of its section's data.
  std::uint64_t treeFileOffset_ = 0;
  std::uint64_t treeSize_ = 0;
};

}  // namespace host
