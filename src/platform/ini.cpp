#include "platform/ini.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/ini_document.h"
#include "platform/last_error.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace host {
namespace {

std::string_view TrimTrailingBlanks(std::string_view text) {
  const auto trimmed = TrimWhitespace(text);
  return text.substr(0, static_cast<std::size_t>(trimmed.data() - text.data()) + trimmed.size());
}

// One pair of matching quotes around a value is not part of it.
std::string_view StripQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// Text that would change the shape of the file (a line break starting a new key or section, a
// key that reads as a section or comment) is refused instead of written.
bool IsWritable(std::string_view section, const std::string* key, const std::string* value) {
  const auto hasLineBreak = [](std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
  };
  if (TrimWhitespace(section).empty() || hasLineBreak(section) ||
      section.find(']') != std::string_view::npos) {
    return false;
  }
  if (key != nullptr) {
    const auto name = TrimWhitespace(*key);
    if (name.empty() || hasLineBreak(*key) || key->find('=') != std::string::npos ||
        name.front() == '[' || name.front() == ';') {
      return false;
    }
  }
  return value == nullptr || !hasLineBreak(*value);
}

}  // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::size_t capacity,
                                    std::string_view iniPath) {
  // Windows drops the default's trailing blanks, and a missing file reads like a missing key.
  const auto fallback = [&] {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return std::string(FitToBuffer(TrimTrailingBlanks(defaultValue), capacity));
  };
  const auto bytes = ReadWholeFile(iniPath);
  if (!bytes) return fallback();
  const auto document = IniDocument::Parse(*bytes);
  const auto value = document.Value(TrimWhitespace(section), TrimWhitespace(key));
  if (!value) return fallback();
  SetLastError(ERROR_SUCCESS);
  const std::string_view fitted = FitToBuffer(StripQuotes(*value), capacity);
  // A file in a legacy code page hands its bytes over as replacement characters, never as
  // ill-formed UTF-8 inside the launcher.
  if (!IsValidUtf8(fitted)) return Utf16ToUtf8Lossy(Utf8ToUtf16Lossy(fitted));
  return std::string(fitted);
}

UINT GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                          std::string_view iniPath) {
  // Values longer than any number are cut like Windows' own internal buffer.
  constexpr std::size_t kNumberBuffer = 260;
  const std::string text = GetPrivateProfileString(section, key, "", kNumberBuffer, iniPath);
  if (text.empty()) return static_cast<UINT>(defaultValue);
  std::string_view digits = text;
  const bool negative = digits.front() == '-';
  if (negative || digits.front() == '+') digits.remove_prefix(1);
  std::uint32_t number = 0;  // wraps like the 32-bit original
  for (const char c : digits) {
    if (c < '0' || c > '9') break;
    number = number * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return negative ? static_cast<UINT>(0u - number) : static_cast<UINT>(number);
}

BOOL WritePrivateProfileString(std::string_view section, const std::string* key,
                               const std::string* value, std::string_view iniPath) {
  section = TrimWhitespace(section);
  if (!IsWritable(section, key, value)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto hostPath = ToHostPath(iniPath);
  if (!hostPath) return FALSE;
  const bool deletes = key == nullptr || value == nullptr;
  std::error_code ignored;
  if (deletes && !std::filesystem::exists(*hostPath, ignored)) {
    SetLastError(ERROR_SUCCESS);  // nothing to delete; do not create the file for it
    return TRUE;
  }

  auto lock = FileLock::Acquire(*hostPath);
  if (!lock) return FALSE;
  const auto bytes = lock->ReadContent();
  if (!bytes) return FALSE;
  auto document = IniDocument::Parse(*bytes);
  bool changed = false;
  if (key == nullptr) {
    changed = document.RemoveSection(section);
  } else if (value == nullptr) {
    changed = document.RemoveKey(section, TrimWhitespace(*key));
  } else {
    changed = document.Set(section, TrimWhitespace(*key), *value);
  }
  if (changed && !lock->ReplaceContent(document.Serialize())) return FALSE;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, std::string_view iniPath) {
  const std::string keyText(key);
  const std::string valueText(value);
  return WritePrivateProfileString(section, &keyText, &valueText, iniPath);
}

}  // namespace host
