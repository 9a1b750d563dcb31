/*
 * Returns the raw bytes of one named section of a little-endian ELF file. It reads the first 64
 * bytes for the identity and header fields, then the whole section header table, then the
 * section-name string table. It then scans the table for the first entry whose name matches. Every
 * read is bounded by the file size and every header field goes through ByteReader, so malformed
 * offsets fail with ERROR_BAD_EXE_FORMAT. A well-formed file without the section fails with
 * ERROR_RESOURCE_TYPE_NOT_FOUND.
 */
#include "platform/elf_sections.h"

#include <cstdint>

#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/last_error.h"

namespace host {
namespace {

constexpr unsigned char kClass32 = 1;
constexpr unsigned char kClass64 = 2;
constexpr unsigned char kLittleEndian = 1;
// Section headers beyond this many are not believed: no real program has so many.
constexpr std::uint32_t kMaxSections = 65535;

// Sets the last error and returns nullopt, so each failure path is a single return.
std::optional<std::string> Fail(DWORD error) {
  SetLastError(error);
  return std::nullopt;
}

struct SectionHeader {
  std::uint32_t name = 0;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// Both ELF classes keep these fields in the same order. Flags, address, offset and size are 4
// bytes wide in 32-bit files and 8 in 64-bit ones. A short entry marks the reader failed instead
// of reading past it.
SectionHeader ReadSectionHeader(ByteReader& reader, bool wide) {
  SectionHeader header;
  header.name = reader.U32();
  reader.U32();                         // type
  wide ? reader.U64() : reader.U32();   // flags
  wide ? reader.U64() : reader.U32();   // address
  header.offset = wide ? reader.U64() : reader.U32();
  header.size = wide ? reader.U64() : reader.U32();
  return header;
}

}  // namespace

bool LooksLikeElf(std::string_view firstBytes) noexcept {
  return firstBytes.size() >= 4 && firstBytes.substr(0, 4) == std::string_view("\x7f" "ELF", 4);
}

std::optional<std::string> ReadElfSection(const std::string& hostPath, std::string_view name) {
  auto file = File::OpenHost(hostPath, File::Mode::Read);
  if (!file) return std::nullopt;
  const auto fileSize = file->Size();
  if (!fileSize) return std::nullopt;
  // The test is written as size > fileSize - offset so a huge offset plus size cannot overflow.
  // Bad ranges are rejected before anything is allocated, and a zero-size range returns an empty
  // string without reading.
  const auto readAt = [&](std::uint64_t offset, std::uint64_t size) -> std::optional<std::string> {
    if (offset > *fileSize || size > *fileSize - offset) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (size > 0 && !file->ReadAt(offset, bytes.data(), bytes.size())) return std::nullopt;
    return bytes;
  };

  // 64 bytes is the size of a 64-bit header, and every 32-bit header field used lies within it.
  const auto identity = readAt(0, 64);
  // Byte 4 is the class and byte 5 the data encoding. ByteReader reads only little-endian fields,
  // so big-endian files are refused here.
  if (!identity || !LooksLikeElf(*identity) || (*identity)[5] != kLittleEndian) {
    return Fail(ERROR_BAD_EXE_FORMAT);
  }
  const unsigned char elfClass = static_cast<unsigned char>((*identity)[4]);
  if (elfClass != kClass32 && elfClass != kClass64) return Fail(ERROR_BAD_EXE_FORMAT);
  const bool wide = elfClass == kClass64;

  // The section table offset lies at 0x28 in 64-bit headers and 0x20 in 32-bit ones. The fields
  // after it are read in order, and the unneeded ones are skipped.
  ByteReader header(*identity, wide ? 0x28 : 0x20);
  const std::uint64_t sectionTable = wide ? header.U64() : header.U32();
  header.U32();  // flags
  header.U16();  // header size
  header.U16();  // program header entry size
  header.U16();  // program header count
  const std::uint16_t entrySize = header.U16();
  const std::uint16_t count = header.U16();
  const std::uint16_t namesIndex = header.U16();
  // Entries smaller than the full section header of the class are refused, so each
  // ReadSectionHeader call stays inside its own entry. Larger entries are accepted, and their
  // extra bytes are ignored.
  const std::uint16_t minimumEntry = wide ? 64 : 40;
  if (!header.ok() || entrySize < minimumEntry || count == 0 || count > kMaxSections || namesIndex >= count) {
    return Fail(ERROR_BAD_EXE_FORMAT);
  }
  // entrySize times count is at most 65535 squared, so it cannot overflow 64 bits, and readAt
  // bounds it by the file size.
  const auto table = readAt(sectionTable, std::uint64_t{entrySize} * count);
  if (!table) return Fail(ERROR_BAD_EXE_FORMAT);

  ByteReader namesEntry(*table, std::size_t{entrySize} * namesIndex);
  const SectionHeader namesHeader = ReadSectionHeader(namesEntry, wide);
  // The name table is found through the entry at namesIndex, which was already checked to be below
  // count.
  const auto names = namesEntry.ok() ? readAt(namesHeader.offset, namesHeader.size) : std::nullopt;
  if (!names) return Fail(ERROR_BAD_EXE_FORMAT);

  for (std::uint16_t index = 0; index < count; ++index) {
    ByteReader entry(*table, std::size_t{entrySize} * index);
    const SectionHeader section = ReadSectionHeader(entry, wide);
    // An entry whose name offset lies outside the name table is skipped rather than failing the
    // search.
    if (!entry.ok() || section.name >= names->size()) continue;
    // The name runs up to the first NUL. c_str guarantees a terminator after the last byte, so an
    // unterminated table stops there.
    const std::string_view sectionName(names->c_str() + section.name);
    if (sectionName != name) continue;
    auto content = readAt(section.offset, section.size);
    // A matching entry whose contents lie outside the file fails the call; no later section of the
    // same name is tried.
    if (!content) return Fail(ERROR_BAD_EXE_FORMAT);
    return content;
  }
  return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
}

}  // namespace host
