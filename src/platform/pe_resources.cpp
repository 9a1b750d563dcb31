/*
 * Reads resources out of a PE32 or PE32+ file on disk without loading it. Open or OpenHost reads
 * the DOS, COFF and optional headers and the section table once, keeping only the resource
 * directory's RVA and the sections' address-to-file mapping. Each Find then fixes the resource
 * tree's span in the file and walks its three levels of type, name and language through Select and
 * ReadDirectory, with every read bounded by ReadTree. The leaf's data entry is finally turned from
 * an RVA into file bytes by ReadRva. Structural faults set ERROR_BAD_EXE_FORMAT through Damaged.
 */
#include "platform/pe_resources.h"

#include <algorithm>
#include <utility>

#include "platform/byte_reader.h"
#include "platform/last_error.h"
#include "platform/text.h"

namespace host {
namespace {

using namespace pe;
constexpr std::uint32_t kDirectoryHeaderSize = 16;
constexpr std::uint32_t kDirectoryEntrySize = 8;
constexpr std::uint32_t kDataEntrySize = 16;

// Folds only ASCII letters, e.g. u'q' becomes 'q' - 'a' + 'A' = 'Q'; other code units stay as they
// are.
char16_t AsciiUpper16(char16_t c) noexcept {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

std::u16string UpperCase(std::u16string text) {
  std::transform(text.begin(), text.end(), text.begin(), AsciiUpper16);
  return text;
}

// Sets ERROR_BAD_EXE_FORMAT and returns an empty optional of any type, so each structural fault
// reads as one return statement.
template <typename T>
std::optional<T> Damaged() {
  SetLastError(ERROR_BAD_EXE_FORMAT);
  return std::nullopt;
}

}  // namespace

// The name is stored in upper case, so the defaulted operator== compares two names without regard
// to ASCII case.
ResourceKey::ResourceKey(std::string_view name) : name_(UpperCase(Utf8ToUtf16Lossy(name))) {}

bool ResourceKey::Matches(std::u16string_view name) const noexcept {
  // Only the given name is folded, because name_ is upper case already; a number key never matches
  // a name.
  return !isNumber_ && name.size() == name_.size() &&
         std::equal(name.begin(), name.end(), name_.begin(),
                    [](char16_t a, char16_t b) { return AsciiUpper16(a) == b; });
}

bool operator<(const ResourceKey& a, const ResourceKey& b) noexcept {
  // Names come before numbers in a resource directory.
  if (a.isNumber_ != b.isNumber_) return b.isNumber_;
  // Names are ordered by UTF-16 code unit after upper-casing, and numbers by value.
  return a.isNumber_ ? a.number_ < b.number_ : a.name_ < b.name_;
}

std::optional<PeResources> PeResources::Open(std::string_view windowsPath) {
  return Read(File::Open(windowsPath, File::Mode::Read));
}

std::optional<PeResources> PeResources::OpenHost(const std::string& hostPath) {
  return Read(File::OpenHost(hostPath, File::Mode::Read));
}

std::optional<PeResources> PeResources::Read(std::optional<File> file) {
  // A failed open or size query returns nullopt without setting the last error here; only header
  // faults become ERROR_BAD_EXE_FORMAT.
  if (!file) return std::nullopt;
  PeResources resources;
  const auto size = file->Size();
  if (!size) return std::nullopt;
  resources.file_ = std::move(*file);
  resources.fileSize_ = *size;
  if (!resources.ReadHeaders()) return Damaged<PeResources>();
  return resources;
}

bool PeResources::ReadHeaders() {
  std::string dos(64, '\0');
  if (fileSize_ < dos.size() || !file_.ReadAt(0, dos.data(), dos.size())) return false;
  ByteReader dosReader(dos);
  if (dosReader.U16() != kDosSignature) return false;
  dosReader.Seek(kPeHeaderOffsetField);
  // Kept as 64 bits so that peOffset plus the 24 header bytes cannot wrap around before the
  // comparison with the file size.
  const std::uint64_t peOffset = dosReader.U32();

  std::string fileHeader(24, '\0');
  if (peOffset + fileHeader.size() > fileSize_ ||
      !file_.ReadAt(peOffset, fileHeader.data(), fileHeader.size())) {
    return false;
  }
  ByteReader coff(fileHeader);
  if (coff.U32() != kPeSignature) return false;
  coff.Skip(2);  // machine
  const std::uint16_t sectionCount = coff.U16();
  coff.Skip(12);  // time stamp, symbol table
  const std::uint16_t optionalSize = coff.U16();

  const std::uint64_t optionalOffset = peOffset + fileHeader.size();
  std::string optional(optionalSize, '\0');
  if (optionalOffset + optional.size() > fileSize_ ||
      !file_.ReadAt(optionalOffset, optional.data(), optional.size())) {
    return false;
  }
  ByteReader header(optional);
  const std::uint16_t magic = header.U16();
  if (magic != kPe32Magic && magic != kPe32PlusMagic) return false;
  // PE32+ widens the image base and the four stack and heap sizes to 64 bits and drops BaseOfData,
  // so the count sits 16 bytes later.
  const std::size_t directoryCountOffset = magic == kPe32Magic ? 92 : 108;
  header.Seek(directoryCountOffset);
  const std::uint32_t directoryCount = header.U32();
  if (!header.ok()) return false;
  // Directories follow the count at 8 bytes each (RVA, size); skipping the export and import
  // entries reaches the resource one, e.g. 96 + 16 = 112 for PE32. With too few directories
  // resourceRva_ stays 0 and Find reports no resources.
  if (directoryCount > kResourceDirectoryIndex) {
    header.Skip(std::uint64_t{kResourceDirectoryIndex} * 8);
    resourceRva_ = header.U32();
    header.Skip(4);  // size: the tree's own offsets say where it ends
    if (!header.ok()) return false;
  }

  const std::uint64_t sectionsOffset = optionalOffset + optionalSize;
  // The section table starts right after the optional header at the size the COFF header gives,
  // not at a fixed offset.
  std::string table(std::size_t{sectionCount} * kSectionHeaderSize, '\0');
  if (sectionsOffset + table.size() > fileSize_ ||
      !file_.ReadAt(sectionsOffset, table.data(), table.size())) {
    return false;
  }
  ByteReader sections(table);
  for (std::uint16_t i = 0; i < sectionCount; ++i) {
    sections.Skip(8);  // name
    Section section{};
    section.virtualSize = sections.U32();
    section.virtualAddress = sections.U32();
    section.rawSize = sections.U32();
    section.rawOffset = sections.U32();
    sections.Skip(16);
    // Each section's raw bytes must lie inside the file, so later reads through ReadRva stay in
    // range; the sum is widened so it cannot wrap.
    if (std::uint64_t{section.rawOffset} + section.rawSize > fileSize_) return false;
    sections_.push_back(section);
  }
  return sections.ok();
}

// The first section whose raw data holds the whole range [rva, rva + size) serves it; a range
// lying only in the virtual part of a section is found nowhere and is Damaged.
std::optional<std::string> PeResources::ReadRva(std::uint32_t rva, std::uint32_t size) {
  for (const Section& section : sections_) {
    if (rva < section.virtualAddress) continue;
    const std::uint64_t start = rva - section.virtualAddress;
    if (start + size > section.rawSize) continue;
    std::string bytes(size, '\0');
    if (!file_.ReadAt(section.rawOffset + start, bytes.data(), bytes.size())) return std::nullopt;
    return bytes;
  }
  return Damaged<std::string>();
}

std::optional<std::string> PeResources::ReadTree(std::uint64_t offset, std::uint64_t size) {
  // Written as a subtraction after offset <= treeSize_ so it cannot overflow: with treeSize_
  // 0x200, offset 0x1F8 and size 16, 16 > 8 fails.
  if (offset > treeSize_ || size > treeSize_ - offset) return Damaged<std::string>();
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (!file_.ReadAt(treeFileOffset_ + offset, bytes.data(), bytes.size())) return std::nullopt;
  return bytes;
}

std::optional<std::u16string> PeResources::ReadName(std::uint32_t offset) {
  // The name is a 16-bit count of UTF-16 units followed by the units, e.g. a count of 4 means 8
  // bytes at offset + 2.
  const auto length = ReadTree(offset, 2);
  if (!length) return std::nullopt;
  const auto characters =
      ReadTree(std::uint64_t{offset} + 2, std::uint64_t{ByteReader(*length).U16()} * 2);
  if (!characters) return std::nullopt;
  return Utf16LeBytesToString(*characters);
}

std::optional<std::vector<PeResources::DirectoryEntry>> PeResources::ReadDirectory(
    std::uint32_t offset) {
  const auto header = ReadTree(offset, kDirectoryHeaderSize);
  if (!header) return std::nullopt;
  // The named-entry count and the numbered-entry count together give the table length, which
  // ReadTree then bounds against the tree.
  ByteReader counts(*header, 12);  // after characteristics, time stamp and version
  const std::uint32_t count = std::uint32_t{counts.U16()} + counts.U16();
  const auto table = ReadTree(std::uint64_t{offset} + kDirectoryHeaderSize,
                              std::uint64_t{count} * kDirectoryEntrySize);
  if (!table) return std::nullopt;

  ByteReader reader(*table);
  std::vector<DirectoryEntry> entries;
  entries.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t id = reader.U32();
    const std::uint32_t target = reader.U32();
    // Every entry starts as a number key; a named entry's key is replaced below, and the offset
    // drops the subdirectory bit to count from the tree root.
    DirectoryEntry entry{static_cast<std::uint16_t>(id & 0xFFFF), (target & kHighBit) != 0,
                         target & ~kHighBit};
    if ((id & kHighBit) != 0) {
      auto name = ReadName(id & ~kHighBit);
      if (!name) return std::nullopt;
      const auto utf8 = Utf16ToUtf8(*name);
      if (!utf8) return Damaged<std::vector<DirectoryEntry>>();
      entry.key = ResourceKey(*utf8);
    } else if (id > 0xFFFF) {
      return Damaged<std::vector<DirectoryEntry>>();
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::optional<PeResources::DirectoryEntry> PeResources::Select(const ResourceKey& key,
                                                               std::uint32_t directoryOffset,
                                                               DWORD notFoundError) {
  const auto entries = ReadDirectory(directoryOffset);
  if (!entries) return std::nullopt;
  for (const DirectoryEntry& entry : *entries) {
    if (entry.key == key) {
      // Types and names lead to further directories; only a language leads to data.
      if (!entry.isDirectory) return Damaged<DirectoryEntry>();
      return entry;
    }
  }
  SetLastError(notFoundError);
  return std::nullopt;
}

std::optional<std::string> PeResources::Find(const ResourceKey& type, const ResourceKey& name,
                                             std::optional<std::uint16_t> language) {
  if (resourceRva_ == 0) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return std::nullopt;
  }
  // The tree runs from its root to the end of its section's data in the file.
  const auto section = std::find_if(sections_.begin(), sections_.end(), [&](const Section& s) {
    return resourceRva_ >= s.virtualAddress && resourceRva_ - s.virtualAddress < s.rawSize;
  });
  if (section == sections_.end()) return Damaged<std::string>();
  // Example: section at VA 0x3000, raw offset 0x1400, raw size 0x800 and root at 0x3100 give
  // offset 0x1500 and size 0x700. These must be set before the first ReadTree.
  treeFileOffset_ = std::uint64_t{section->rawOffset} + (resourceRva_ - section->virtualAddress);
  treeSize_ = section->rawSize - (resourceRva_ - section->virtualAddress);

  const auto typeEntry = Select(type, 0, ERROR_RESOURCE_TYPE_NOT_FOUND);
  if (!typeEntry) return std::nullopt;
  const auto nameEntry = Select(name, typeEntry->offset, ERROR_RESOURCE_NAME_NOT_FOUND);
  if (!nameEntry) return std::nullopt;
  const auto languages = ReadDirectory(nameEntry->offset);
  if (!languages) return std::nullopt;
  // Checked first, because the last fallback below takes begin() and would otherwise dereference
  // end().
  if (languages->empty()) {
    SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
    return std::nullopt;
  }
  const auto withLanguage = [&](std::uint16_t wanted) {
    return std::find_if(languages->begin(), languages->end(),
                        [&](const DirectoryEntry& e) { return e.key == ResourceKey(wanted); });
  };
  // Falls back from the wanted language to LANG_NEUTRAL, then to the first listed language.
  auto chosen = language ? withLanguage(*language) : languages->end();
  if (chosen == languages->end()) chosen = withLanguage(LANG_NEUTRAL);
  if (chosen == languages->end()) chosen = languages->begin();
  if (chosen->isDirectory) return Damaged<std::string>();

  const auto dataEntry = ReadTree(chosen->offset, kDataEntrySize);
  if (!dataEntry) return std::nullopt;
  ByteReader data(*dataEntry);
  // A separate statement fixes the read order (RVA, then size); within one call's arguments the
  // order of the two reads would be unspecified.
  const std::uint32_t dataRva = data.U32();
  return ReadRva(dataRva, data.U32());
}

}  // namespace host
