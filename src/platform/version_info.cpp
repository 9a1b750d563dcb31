/*
 * Parses a version resource: a tree of blocks, each holding a length, a value length, a type, a
 * NUL-terminated UTF-16 key, a value and child blocks, all at four-byte-aligned offsets. ReadBlock
 * decodes one block and Children walks the blocks inside a parent. Parse reads the root's fixed
 * information, then the string tables under StringFileInfo and the language and code page pairs
 * under Translation. ReadFromFile finds the resource bytes in an ELF section or a Windows program,
 * and ChooseTranslation and StringValue then look up strings in the parsed tables.
 */
#include "platform/version_info.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/byte_reader.h"
#include "platform/elf_sections.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/last_error.h"
#include "platform/pe_resources.h"
#include "platform/text.h"

namespace host {
namespace {

// The fixed information spans thirteen DWORDs, of which Parse reads the first nine; a shorter
// value is not taken as fixed information.
constexpr std::size_t kFixedInfoSize = 52;
// Length, value length and type, two bytes each.
constexpr std::size_t kBlockHeaderSize = 6;
constexpr std::uint16_t kTextValue = 1;
// Resource compilers give the version resource this language when asked for the user's default.
constexpr std::uint16_t kDefaultLanguage = 0x400;

// Rounds up to a multiple of four, where keys' values and children start: 13 becomes 16, and 16
// stays 16.
std::size_t AlignFour(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

// One block of the resource: [start, end) holds its header, key, value and children.
struct Block {
  std::string key;
  // Points into the parsed bytes, so it is valid only while they are.
  std::string_view value;  // raw bytes
  std::uint16_t type = 0;
  // Offsets into the whole resource, not into the block.
  std::size_t childrenStart = 0;
  std::size_t end = 0;
};

// Reads the block at `start`, which must lie wholly before `limit`.
std::optional<Block> ReadBlock(std::string_view bytes, std::size_t start, std::size_t limit) {
  // The reader is given only the bytes before `limit`, so a header that runs past it leaves the
  // reader not ok. A length below the header size or beyond `limit` is rejected as well.
  ByteReader header(bytes.substr(0, limit), start);
  const std::uint16_t length = header.U16();
  const std::uint16_t valueLength = header.U16();
  Block block;
  block.type = header.U16();
  if (!header.ok() || length < kBlockHeaderSize || length > limit - start) return std::nullopt;
  block.end = start + length;

  // Key, value and children are read only inside the block's own length.
  const std::string_view inside = bytes.substr(0, block.end);
  std::u16string key;
  ByteReader keyReader(inside, start + kBlockHeaderSize);
  // The key runs to its NUL; a key with no NUL before the block's end makes the block invalid.
  for (char16_t c = keyReader.U16(); keyReader.ok() && c != 0; c = keyReader.U16())
    key.push_back(c);
  if (!keyReader.ok()) return std::nullopt;
  block.key = Utf16ToUtf8Lossy(key);

  // Example: the root key VS_VERSION_INFO, fifteen characters plus NUL, takes 32 bytes after the
  // six-byte header and ends at 38, so the value starts at 40. Each offset is clamped to the
  // block's end, so padding missing at the end never reads past it.
  const std::size_t valueStart = std::min(AlignFour(keyReader.position()), block.end);
  // Text values count characters; some writers count bytes, so the value is cut at its block's end.
  const std::size_t valueBytes =
      block.type == kTextValue ? std::size_t{valueLength} * 2 : valueLength;
  const std::size_t valueEnd = std::min(valueStart + valueBytes, block.end);
  block.value = inside.substr(valueStart, valueEnd - valueStart);
  // Children begin at the next four-byte boundary after the value.
  block.childrenStart = std::min(AlignFour(valueEnd), block.end);
  return block;
}

// The children of a block; nullopt when one of them does not fit.
std::optional<std::vector<Block>> Children(std::string_view bytes, const Block& parent) {
  std::vector<Block> children;
  std::size_t position = parent.childrenStart;
  // Stops when fewer than a header's bytes remain; those are taken as trailing padding.
  while (position + kBlockHeaderSize <= parent.end) {
    // A child must end within its parent; one that does not fails the whole list.
    auto child = ReadBlock(bytes, position, parent.end);
    if (!child) return std::nullopt;
    position = AlignFour(child->end);  // every block is at least a header long: no loop
    children.push_back(std::move(*child));
  }
  return children;
}

std::string TextValue(std::string_view value) {
  std::u16string text = Utf16LeBytesToString(value);
  // Cuts at the first NUL; with none, find gives npos and min keeps the whole text.
  text.resize(std::min(text.size(), text.find(u'\0')));
  return Utf16ToUtf8Lossy(text);
}

template <typename T>
std::optional<T> Invalid() {
  // Sets the error before the empty result, for any function returning an optional.
  SetLastError(ERROR_INVALID_DATA);
  return std::nullopt;
}

}  // namespace

std::optional<VersionInfo> VersionInfo::Parse(std::string_view resource) {
  const auto root = ReadBlock(resource, 0, resource.size());
  // The root must read and carry exactly this key, or the parse fails.
  if (!root || root->key != "VS_VERSION_INFO") return Invalid<VersionInfo>();
  VersionInfo info;
  ByteReader fixed(root->value);
  // Fixed information that is too short or lacks the signature stays absent, while the rest is
  // still parsed.
  if (root->value.size() >= kFixedInfoSize && fixed.U32() == VS_FFI_SIGNATURE) {
    fixed.Skip(4);  // structure version
    FixedFileInfo values;
    values.fileVersionMs = fixed.U32();
    values.fileVersionLs = fixed.U32();
    values.productVersionMs = fixed.U32();
    values.productVersionLs = fixed.U32();
    fixed.Skip(4);  // flags mask
    values.fileFlags = fixed.U32();
    values.fileOs = fixed.U32();
    values.fileType = fixed.U32();
    info.fixed_ = values;
  }

  // Every section's entries must read, whatever its key; sections other than StringFileInfo and
  // VarFileInfo are otherwise ignored.
  const auto sections = Children(resource, *root);
  if (!sections) return Invalid<VersionInfo>();
  for (const Block& section : *sections) {
    const auto entries = Children(resource, section);
    if (!entries) return Invalid<VersionInfo>();
    for (const Block& entry : *entries) {
      if (section.key == "StringFileInfo") {
        const auto strings = Children(resource, entry);
        if (!strings) return Invalid<VersionInfo>();
        // Table keys are lowered because StringValue formats lower-case hex: a key "0409ABCD" is
        // stored as "0409abcd".
        StringTable table{AsciiLower(entry.key), {}};
        for (const Block& string : *strings) {
          table.values.emplace_back(string.key, TextValue(string.value));
        }
        info.tables_.push_back(std::move(table));
      } else if (section.key == "VarFileInfo" && entry.key == "Translation") {
        ByteReader pairs(entry.value);
        // Each translation takes four bytes, language then code page; one to three leftover bytes
        // are ignored.
        while (pairs.remaining() >= 4) {
          VersionTranslation translation;
          translation.language = pairs.U16();
          translation.codePage = pairs.U16();
          info.translations_.push_back(translation);
        }
      }
    }
  }
  return info;
}

std::optional<VersionInfo> VersionInfo::ReadFromFile(std::string_view windowsPath) {
  // A program built for this host carries the same resource in a section of its own.
  if (const auto hostPath = ToHostPath(windowsPath)) {
    auto file = File::OpenHost(hostPath->string(), File::Mode::Read);
    char magic[4] = {};
    if (file && file->ReadAt(0, magic, sizeof magic) && LooksLikeElf(std::string_view(magic, sizeof magic))) {
      const auto resource = ReadElfSection(hostPath->string(), kVersionResourceSection);
      // An ELF file whose section cannot be read fails here, without trying the Windows reader.
      if (!resource) return std::nullopt;
      return Parse(*resource);
    }
  }
  auto program = PeResources::Open(windowsPath);
  if (!program) return std::nullopt;
  // Only resource id 1 in the default language is looked up.
  const auto resource = program->Find(RT_VERSION, 1, kDefaultLanguage);
  if (!resource) return std::nullopt;
  return Parse(*resource);
}

std::optional<VersionTranslation> VersionInfo::ChooseTranslation(std::uint16_t userLanguage) const {
  const auto lowByte = [](std::uint16_t language) { return language & 0xFF; };
  // Returns the first translation in resource order that `accepts` takes, so each preference below
  // keeps the resource's order among equals.
  const auto first = [&](auto&& accepts) -> std::optional<VersionTranslation> {
    const auto found =
        std::find_if(translations_.begin(), translations_.end(),
                     [&](const VersionTranslation& t) { return accepts(t.language); });
    if (found == translations_.end()) return std::nullopt;
    return *found;
  };
  if (auto exact = first([&](std::uint16_t l) { return l == userLanguage; })) return exact;
  // Example: user language 0x0407 with translations 0x0409 and 0x0807 has no exact match; 0x0807
  // shares the low byte 0x07 and is chosen.
  if (auto same = first([&](std::uint16_t l) { return lowByte(l) == lowByte(userLanguage); })) {
    return same;
  }
  if (auto neutral = first([&](std::uint16_t l) { return lowByte(l) == 0; })) return neutral;
  if (auto english = first([&](std::uint16_t l) { return lowByte(l) == 9; })) return english;
  if (translations_.empty()) return std::nullopt;
  return translations_.front();
}

std::optional<std::string> VersionInfo::StringValue(VersionTranslation translation,
                                                    std::string_view name) const {
  // Eight hex digits and the NUL: language 0x0409 with code page 0x04B0 gives "040904b0".
  char key[9];
  std::snprintf(key, sizeof key, "%04x%04x", translation.language, translation.codePage);
  for (const StringTable& table : tables_) {
    // Tables are searched in resource order and names compared without ASCII case, so the first
    // matching value wins.
    if (table.key != key) continue;
    for (const auto& [valueName, text] : table.values) {
      if (EqualsIgnoreCase(valueName, name)) return text;
    }
  }
  return std::nullopt;
}

}  // namespace host
