#pragma once
// The version resource of a program file: its fixed file information and the string values of
// each translation, as the launcher asks for its own version and shows its product version.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

namespace host {

// First field of the fixed file information.
inline constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;

struct FixedFileInfo {
  DWORD fileVersionMs = 0;  // first two numbers of "a.b.c.d", a in the high word
  DWORD fileVersionLs = 0;  // last two numbers
  DWORD productVersionMs = 0;
  DWORD productVersionLs = 0;
  DWORD fileFlags = 0;
  DWORD fileOs = 0;
  DWORD fileType = 0;
};

struct VersionTranslation {
  std::uint16_t language = 0;
  std::uint16_t codePage = 0;
  friend bool operator==(const VersionTranslation&, const VersionTranslation&) = default;
};

class VersionInfo {
 public:
  // Parses the bytes of a version resource. nullopt with ERROR_INVALID_DATA when a block's length
  // does not fit its parent or the root is not a version resource.
  static std::optional<VersionInfo> Parse(std::string_view resource);
  // The version resource of a program file: RT_VERSION id 1 of a Windows program, the version
  // section of an ELF program. nullopt with the last error of the failure: the file cannot be
  // read, is damaged, or has no version resource.
  static std::optional<VersionInfo> ReadFromFile(std::string_view windowsPath);

  // Absent when the resource carries no valid fixed information.
  const std::optional<FixedFileInfo>& Fixed() const noexcept { return fixed_; }
  // "\VarFileInfo\Translation", in the resource's order.
  const std::vector<VersionTranslation>& Translations() const noexcept { return translations_; }

  // The translation to read strings in for a user whose default language is `userLanguage`: the
  // same language, else the same low byte, else neutral (low byte 0), else English (low byte 9),
  // else the first one listed. nullopt when none is listed.
  std::optional<VersionTranslation> ChooseTranslation(std::uint16_t userLanguage) const;

  // "\StringFileInfo\<language><code page>\<name>"; nullopt when the table or value is missing.
  std::optional<std::string> StringValue(VersionTranslation translation,
                                         std::string_view name) const;

 private:
  struct StringTable {
    std::string key;  // eight hexadecimal digits, lower case
    std::vector<std::pair<std::string, std::string>> values;
  };

  std::optional<FixedFileInfo> fixed_;
  std::vector<VersionTranslation> translations_;
  std::vector<StringTable> tables_;
};

}  // namespace host
