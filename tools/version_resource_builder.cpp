/*
 * Builds the bytes of a Windows version resource from nested blocks, each of which records its own
 * total length once its children are appended. BuildVersionResource packs the fixed file
 * information, one string table per VersionStringTable keyed by language and code page, and a
 * Translation list holding the same pairs in the same order. VersionWords turns a dotted version
 * string into the two 32-bit words.
 */
#include "tools/version_resource_builder.h"

#include <cstdio>

#include "platform/byte_reader.h"
#include "platform/text.h"
#include "platform/version_info.h"

namespace veliro::tools {
namespace {

// Values for a block's type field: 0 marks binary data, 1 marks text.
constexpr std::uint16_t kBinaryValue = 0;
constexpr std::uint16_t kTextValue = 1;

// Appends zero bytes until the size is a multiple of four, so the next part starts aligned within
// the block.
void PadToFour(std::string& out) {
  while (out.size() % 4 != 0) out.push_back('\0');
}

// One block: length, value length, type, key, value, children; each part starts on four bytes.
// `valueLength` counts bytes for binary values and characters for text values.
std::string Block(const std::string& key, const std::string& value, std::uint16_t valueLength,
                  std::uint16_t type, const std::vector<std::string>& children) {
  std::string out;
  host::AppendU16(out, 0);  // length, set below
  host::AppendU16(out, valueLength);
  host::AppendU16(out, type);
  out += host::StringToUtf16LeBytes(host::Utf8ToUtf16Lossy(key));
  // These two zero bytes end the UTF-16 key.
  out.append(2, '\0');
  PadToFour(out);
  out += value;
  for (const std::string& child : children) {
    PadToFour(out);
    out += child;
  }
  host::StoreU16(out, 0, static_cast<std::uint16_t>(out.size()));
  return out;
}

std::string TextBlock(const std::string& key, const std::string& text) {
  // The terminator is part of the value, so "ab" gives a value length of 3 characters and 6 bytes.
  const std::u16string value = host::Utf8ToUtf16Lossy(text) + u'\0';
  return Block(key, host::StringToUtf16LeBytes(value), static_cast<std::uint16_t>(value.size()),
               kTextValue, {});
}

}  // namespace

std::string BuildVersionResource(const VersionResourceContent& content) {
  std::string fixed;
  host::AppendU32(fixed, host::VS_FFI_SIGNATURE);
  host::AppendU32(fixed, 0x00010000);  // structure version
  host::AppendU32(fixed, content.fileVersionMs);
  host::AppendU32(fixed, content.fileVersionLs);
  host::AppendU32(fixed, content.productVersionMs);
  host::AppendU32(fixed, content.productVersionLs);
  host::AppendU32(fixed, 0x3F);     // flags mask
  host::AppendU32(fixed, 0);        // flags
  host::AppendU32(fixed, 0x40004);  // Windows NT, 32-bit
  host::AppendU32(fixed, 1);        // application
  host::AppendU32(fixed, 0);        // subtype
  host::AppendU32(fixed, 0);        // date
  host::AppendU32(fixed, 0);

  std::vector<std::string> tables;
  std::string translations;
  for (const VersionStringTable& table : content.tables) {
    std::vector<std::string> strings;
    for (const auto& [name, text] : table.values) strings.push_back(TextBlock(name, text));
    char key[9];
    // With language 0x0409 and code page 1200 (0x04b0), the key is "040904b0". The ninth character
    // holds the terminator.
    std::snprintf(key, sizeof key, "%04x%04x", table.language, table.codePage);
    tables.push_back(Block(key, {}, 0, kTextValue, strings));
    host::AppendU16(translations, table.language);
    host::AppendU16(translations, table.codePage);
  }
  std::vector<std::string> children;
  children.push_back(Block("StringFileInfo", {}, 0, kTextValue, tables));
  children.push_back(
      Block("VarFileInfo", {}, 0, kTextValue,
            {Block("Translation", translations, static_cast<std::uint16_t>(translations.size()),
                   kBinaryValue, {})}));
  // The fixed part is 13 words, or 52 bytes.
  return Block("VS_VERSION_INFO", fixed, static_cast<std::uint16_t>(fixed.size()), kBinaryValue,
               children);
}

std::pair<std::uint32_t, std::uint32_t> VersionWords(const std::string& dotted) {
  unsigned parts[4] = {0, 0, 0, 0};
  // Parsing stops at the first part that does not match, so "1.2.3" yields {0x00010002,
  // 0x00030000}.
  std::sscanf(dotted.c_str(), "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]);
  return {(parts[0] & 0xFFFF) << 16 | (parts[1] & 0xFFFF),
          (parts[2] & 0xFFFF) << 16 | (parts[3] & 0xFFFF)};
}

}  // namespace veliro::tools
