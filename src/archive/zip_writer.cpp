/*
 * Writes a ZIP archive member by member: Create opens the output; each AddFile writes a local
 * header with zeroed CRC and sizes, raw-deflates the file after it, seeks back to fill those
 * fields and records a Member; Finish writes a central record per Member, then the end record, and
 * closes the file. AddFile and Finish refuse to run without an open file. Without ZIP64 records
 * every offset and size must fit 32 bits.
 */
#include "archive/zip_writer.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <limits>

#include "archive/zip_dos_time.h"
#include "archive/zip_format.h"
#include "platform/byte_reader.h"
#include "platform/last_error.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace veliro {
namespace {

// Pieces of input handed to the compressor at a time.
constexpr std::size_t kInputPiece = 65535;
constexpr std::size_t kOutputChunk = 64 * 1024;
constexpr int kDeflateLevel = 9;
constexpr int kDeflateMemoryLevel = 8;
constexpr std::uint16_t kVersionMadeByMsDos = zip::kVersion20;  // host system 0 in the high byte
// Host system 3 in the high byte marks a Unix entry, whose readers take the mode from the upper 16
// bits of the external attributes.
constexpr std::uint16_t kVersionMadeByUnix = (3 << 8) | zip::kVersion20;

class Deflater {
 public:
  Deflater() {
    // Negative window bits give raw deflate without zlib's header and trailer, as ZIP method 8
    // stores it; on failure initialised_ stays false and deflateEnd is skipped.
    initialised_ = deflateInit2(&stream_, kDeflateLevel, Z_DEFLATED, -MAX_WBITS,
                                kDeflateMemoryLevel, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~Deflater() {
    if (initialised_) deflateEnd(&stream_);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  bool initialised() const noexcept { return initialised_; }
  z_stream& stream() noexcept { return stream_; }

 private:
  z_stream stream_{};
  bool initialised_ = false;
};

// Writes the span local and central headers share, from version needed to extra-field length;
// callers prepend their signature and, centrally, version-made-by.
void AppendCommonFields(std::string& out, std::uint16_t flags, std::uint16_t time,
                        std::uint16_t date, std::uint32_t crc, std::uint32_t compressedSize,
                        std::uint32_t uncompressedSize, std::uint16_t nameLength) {
  host::AppendU16(out, zip::kVersion20);  // needed to extract
  host::AppendU16(out, flags);
  host::AppendU16(out, zip::kMethodDeflated);
  host::AppendU16(out, time);
  host::AppendU16(out, date);
  host::AppendU32(out, crc);
  host::AppendU32(out, compressedSize);
  host::AppendU32(out, uncompressedSize);
  host::AppendU16(out, nameLength);
  host::AppendU16(out, 0);  // extra field length
}

// Example: "dump.dmp" gets 0x0002, while a name holding the byte 0xC3 gets 0x0802.
std::uint16_t NameFlags(std::string_view name) {
  const bool ascii = std::all_of(name.begin(), name.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  // Names beyond ASCII are stored as flagged UTF-8 so every reader shows them as they are.
  return ascii ? zip::kFlagMaximumCompression
               : static_cast<std::uint16_t>(zip::kFlagMaximumCompression | zip::kFlagUtf8Name);
}

}  // namespace

BOOL CZipWriter::Create(std::string_view archivePath) {
  m_members.clear();
  auto file = host::File::Open(archivePath, host::File::Mode::CreateAlways);
  if (!file) return FALSE;
  m_file = std::move(*file);
  return TRUE;
}

BOOL CZipWriter::AddFile(std::string_view filePath, std::string_view memberName) {
  if (!m_file.IsOpen()) {
    host::SetLastError(host::ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // End-record entry counts and name lengths are 16-bit fields, capping members and name bytes at
  // 65535.
  if (m_members.size() >= zip::kMaxEntries || memberName.size() > 0xFFFF) {
    host::SetLastError(host::ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  auto input = host::File::Open(filePath, host::File::Mode::Read);
  if (!input) return FALSE;
  const auto times = host::GetFileTimes(filePath);
  const DWORD attributes = host::GetFileAttributes(filePath);
  // Where this member's local header starts, which its central record will point at.
  const auto offset = m_file.Position();
  if (!times || attributes == host::INVALID_FILE_ATTRIBUTES || !offset) return FALSE;
  // An offset above 4 GiB cannot be stored in the 32-bit local header offset field.
  if (*offset > std::numeric_limits<std::uint32_t>::max()) {
    host::SetLastError(host::ERROR_NOT_SUPPORTED);
    return FALSE;
  }

  Member member;
  member.name = memberName;
  member.flags = NameFlags(memberName);
  const DosDateTime stamp = DosDateTimeFromFileTime(times->lastWrite);
  member.time = stamp.time;
  member.date = stamp.date;
  member.externalAttributes = attributes;
  member.versionMadeBy = kVersionMadeByMsDos;
  // A program keeps its execute bits the way Unix archivers store them, beside the Windows
  // attributes; every other file is written as a plain MS-DOS entry.
  if (const auto hostPath = host::ToHostPath(filePath)) {
    struct stat status {};
    if (::stat(hostPath->c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        (status.st_mode & 0111) != 0) {
      member.versionMadeBy = kVersionMadeByUnix;
      // Type and permission bits fill the upper 16 bits: mode 0100755 (octal) gives 0x81ED;
      // setuid, setgid and sticky are masked away.
      member.externalAttributes |= static_cast<std::uint32_t>(status.st_mode & 0100777) << 16;
    }
  }
  member.localHeaderOffset = static_cast<std::uint32_t>(*offset);

  // The checksum and sizes are known only after the data; they are written back afterwards.
  std::string header;
  host::AppendU32(header, zip::kLocalHeaderSignature);
  // CRC and both sizes are zero placeholders at header bytes 14 to 25.
  AppendCommonFields(header, member.flags, member.time, member.date, 0, 0, 0,
                     static_cast<std::uint16_t>(member.name.size()));
  header += member.name;
  // A missing input returns before anything is written; a failure after the header leaves bytes in
  // the file that m_members never records.
  if (!m_file.Write(header) || !WriteCompressedData(*input, member)) return FALSE;

  std::string sizes;
  host::AppendU32(sizes, member.crc);
  host::AppendU32(sizes, member.compressedSize);
  host::AppendU32(sizes, member.uncompressedSize);
  // Overwrites the placeholders in one 12-byte write, then returns to the end so the next member
  // or the directory follows this data.
  if (!m_file.Seek(member.localHeaderOffset + zip::kLocalHeaderCrcOffset) || !m_file.Write(sizes) ||
      !m_file.SeekToEnd()) {
    return FALSE;
  }
  m_members.push_back(std::move(member));
  return TRUE;
}

bool CZipWriter::WriteCompressedData(host::File& input, Member& member) {
  Deflater deflater;
  if (!deflater.initialised()) {
    host::SetLastError(host::ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  z_stream& stream = deflater.stream();
  std::vector<char> in(kInputPiece);
  std::vector<char> out(kOutputChunk);
  std::uint64_t uncompressed = 0;
  std::uint64_t compressed = 0;
  std::uint32_t crc = 0;
  int flush = Z_NO_FLUSH;
  // The pass where Read returns 0 feeds no input but calls deflate with Z_FINISH, flushing what it
  // buffered; then the loop ends.
  while (flush != Z_FINISH) {
    const std::int64_t count = input.Read(in.data(), in.size());
    if (count < 0) return false;
    if (count == 0) flush = Z_FINISH;
    uncompressed += static_cast<std::uint64_t>(count);
    // crc32 over zero bytes returns its input unchanged, so the last pass keeps the CRC, and 0 is
    // zlib's starting value.
    crc = static_cast<std::uint32_t>(
        crc32(crc, reinterpret_cast<const Bytef*>(in.data()), static_cast<uInt>(count)));
    stream.next_in = reinterpret_cast<Bytef*>(in.data());
    stream.avail_in = static_cast<uInt>(count);
    // deflate runs again while it fills the whole buffer; a partly filled one means all of
    // avail_in was taken or, under Z_FINISH, the stream ended.
    do {
      stream.next_out = reinterpret_cast<Bytef*>(out.data());
      stream.avail_out = static_cast<uInt>(out.size());
      const int result = deflate(&stream, flush);
      if (result == Z_STREAM_ERROR) {
        host::SetLastError(host::ERROR_INVALID_DATA);
        return false;
      }
      const std::size_t produced = out.size() - stream.avail_out;
      compressed += produced;
      if (!m_file.Write(out.data(), produced)) return false;
    } while (stream.avail_out == 0);
  }
  // Without ZIP64 records no member may pass 4 GiB.
  if (uncompressed > std::numeric_limits<std::uint32_t>::max() ||
      compressed > std::numeric_limits<std::uint32_t>::max()) {
    host::SetLastError(host::ERROR_NOT_SUPPORTED);
    return false;
  }
  member.crc = crc;
  member.uncompressedSize = static_cast<std::uint32_t>(uncompressed);
  member.compressedSize = static_cast<std::uint32_t>(compressed);
  return true;
}

BOOL CZipWriter::Finish() {
  if (!m_file.IsOpen()) {
    host::SetLastError(host::ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const auto directoryOffset = m_file.Position();
  if (!directoryOffset) return FALSE;
  std::string directory;
  for (const Member& member : m_members) {
    host::AppendU32(directory, zip::kCentralHeaderSignature);
    host::AppendU16(directory, member.versionMadeBy);
    AppendCommonFields(directory, member.flags, member.time, member.date, member.crc,
                       member.compressedSize, member.uncompressedSize,
                       static_cast<std::uint16_t>(member.name.size()));
    host::AppendU16(directory, 0);  // comment length
    host::AppendU16(directory, 0);  // disk number start
    host::AppendU16(directory, 0);  // internal attributes
    host::AppendU32(directory, member.externalAttributes);
    host::AppendU32(directory, member.localHeaderOffset);
    directory += member.name;
  }
  // The directory must end below 4 GiB, so its start and size both fit the 32-bit fields of the
  // end record.
  if (*directoryOffset + directory.size() > std::numeric_limits<std::uint32_t>::max()) {
    host::SetLastError(host::ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  std::string end;
  host::AppendU32(end, zip::kEndRecordSignature);
  host::AppendU16(end, 0);  // this disk
  host::AppendU16(end, 0);  // disk of the central directory
  // Entries on this disk and in total are equal because only one disk is written; AddFile's limit
  // keeps the count within 16 bits.
  host::AppendU16(end, static_cast<std::uint16_t>(m_members.size()));
  host::AppendU16(end, static_cast<std::uint16_t>(m_members.size()));
  host::AppendU32(end, static_cast<std::uint32_t>(directory.size()));
  host::AppendU32(end, static_cast<std::uint32_t>(*directoryOffset));
  host::AppendU16(end, 0);  // comment length
  const bool written = m_file.Write(directory) && m_file.Write(end);
  m_file.Close();
  return written ? TRUE : FALSE;
}

std::string ZipMemberName(std::string_view filePath, std::string_view folder) {
  std::string folderPrefix(folder);
  // Trailing separators are stripped and one backslash added, so "C:\Logs", "C:\Logs\" and
  // "C:\Logs//" yield the same prefix, while "C:\Logs2\x" does not match it.
  while (!folderPrefix.empty() && (folderPrefix.back() == '\\' || folderPrefix.back() == '/')) {
    folderPrefix.pop_back();
  }
  folderPrefix += '\\';
  // Example: "C:\Logs\run\a.txt" under folder "C:\Logs" gives "run/a.txt"; under "D:\Other" it
  // gives "a.txt".
  std::string name = host::StartsWithIgnoreCase(filePath, folderPrefix)
                         ? std::string(filePath.substr(folderPrefix.size()))
                         : host::WindowsFileName(filePath);
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

}  // namespace veliro
