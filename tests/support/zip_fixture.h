#pragma once
// Builds ZIP archives byte by byte for the reader's tests, including the damaged and unusual
// layouts that no archiver writes on purpose.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veliro::test {

struct ZipFixtureEntry {
  std::string name;          // stored bytes
  std::string data;          // uncompressed content
  std::uint16_t method = 8;  // 8 deflates, anything else stores the data as it is
  std::uint16_t flags = 0;
  std::uint32_t externalAttributes = 0x20;
  std::uint16_t versionMadeBy = 20;  // host system in the high byte: 0 MS-DOS, 3 Unix
  std::uint16_t time = (12 << 11) | (30 << 5) | 5;           // 12:30:10
  std::uint16_t date = ((2024 - 1980) << 9) | (3 << 5) | 5;  // 2024-03-05
  std::optional<std::uint32_t> crc = std::nullopt;           // replaces the real checksum when set
  std::optional<std::string> compressed = std::nullopt;  // replaces the compressed data when set
};

struct ZipFixture {
  std::vector<ZipFixtureEntry> entries;
  std::string comment;

  std::string Build() const;
  // Offset of each entry's data in the last Build() result, for tests that damage it.
  mutable std::vector<std::size_t> dataOffsets;
};

// Raw deflate of `data` at the default level.
std::string RawDeflate(std::string_view data);

}  // namespace veliro::test
