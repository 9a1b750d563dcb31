/*
 * Builds a ZIP archive in memory from a list of entries. Each entry gets a local header followed
 * by its data, plus a matching central directory entry collected separately; the archive ends with
 * that directory and an end record. Overridable fields (method, CRC, compressed bytes, attributes)
 * let tests write archives that contradict themselves.
 */
#include "support/zip_fixture.h"

#include <zlib.h>

#include "platform/byte_reader.h"

namespace veliro::test {

std::string RawDeflate(std::string_view data) {
  z_stream stream{};
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

std::string ZipFixture::Build() const {
  std::string archive;
  std::string directory;
  dataOffsets.clear();
  for (const ZipFixtureEntry& entry : entries) {
    // An override in compressed is used as is, whatever the method says.
    const std::string stored =
        entry.compressed.value_or(entry.method == 8 ? RawDeflate(entry.data) : entry.data);
    // The CRC is computed over the uncompressed data unless the entry supplies its own.
    const std::uint32_t crc = entry.crc.value_or(
        static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()),
                                         static_cast<uInt>(entry.data.size()))));
    const auto offset = static_cast<std::uint32_t>(archive.size());
    // These are the fields the local header and the central entry share, 26 bytes: version needed
    // 20, flags, method, time, date, CRC, both sizes, name length and a zero extra length.
    const auto common = [&](std::string& out) {
      host::AppendU16(out, 20);
      host::AppendU16(out, entry.flags);
      host::AppendU16(out, entry.method);
      host::AppendU16(out, entry.time);
      host::AppendU16(out, entry.date);
      host::AppendU32(out, crc);
      host::AppendU32(out, static_cast<std::uint32_t>(stored.size()));
      host::AppendU32(out, static_cast<std::uint32_t>(entry.data.size()));
      host::AppendU16(out, static_cast<std::uint16_t>(entry.name.size()));
      host::AppendU16(out, 0);
    };
    host::AppendU32(archive, 0x04034B50);
    common(archive);
    archive += entry.name;
    // With one entry named "a", the local header is 4 + 26 bytes plus 1 name byte, so its data
    // starts at offset 31.
    dataOffsets.push_back(archive.size());
    archive += stored;

    host::AppendU32(directory, 0x02014B50);
    host::AppendU16(directory, entry.versionMadeBy);
    common(directory);
    // Zero comment length, disk number and internal attributes.
    host::AppendU16(directory, 0);
    host::AppendU16(directory, 0);
    host::AppendU16(directory, 0);
    host::AppendU32(directory, entry.externalAttributes);
    host::AppendU32(directory, offset);
    directory += entry.name;
  }
  const auto directoryOffset = static_cast<std::uint32_t>(archive.size());
  archive += directory;
  host::AppendU32(archive, 0x06054B50);
  host::AppendU16(archive, 0);
  host::AppendU16(archive, 0);
  host::AppendU16(archive, static_cast<std::uint16_t>(entries.size()));
  host::AppendU16(archive, static_cast<std::uint16_t>(entries.size()));
  host::AppendU32(archive, static_cast<std::uint32_t>(directory.size()));
  // Entry counts, directory size and directory offset let a reader find the directory from the end
  // of the archive.
  host::AppendU32(archive, directoryOffset);
  host::AppendU16(archive, static_cast<std::uint16_t>(comment.size()));
  archive += comment;
  return archive;
}

}  // namespace veliro::test
