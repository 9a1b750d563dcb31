#include "archive/zip_archive.h"

#include <algorithm>
#include <array>
#include <ctime>

#include <sys/stat.h>
#include <optional>
#include <string>
#include <utility>

#include "archive/zip_dos_time.h"
#include "archive/zip_entry_name.h"
#include "archive/zip_entry_reader.h"
#include "archive/zip_format.h"
#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/paths.h"

namespace veliro {
namespace {

constexpr DWORD kSettableAttributes = host::FILE_ATTRIBUTE_READONLY | host::FILE_ATTRIBUTE_HIDDEN |
                                      host::FILE_ATTRIBUTE_SYSTEM | host::FILE_ATTRIBUTE_ARCHIVE;

// The Windows attributes an entry asks for; NORMAL when it asks for none of them.
DWORD AttributesOf(const CZipFileHeader& header) {
  const DWORD attributes = header.m_uExternalAttr & kSettableAttributes;
  return attributes == 0 ? host::FILE_ATTRIBUTE_NORMAL : attributes;
}

// The permission bits of an entry that a Unix archiver stored: a program packed on Linux stays a
// program. Only the execute bits are taken over; who may read and write stays the launcher's
// choice (and the read-only attribute's), so an archive cannot hand out write access.
std::optional<unsigned> ModeOf(const CZipFileHeader& header) {
  constexpr unsigned kHostUnix = 3;
  constexpr unsigned kTypeMask = 0170000;
  constexpr unsigned kRegularFile = 0100000;
  if ((header.m_uVersionMadeBy >> 8) != kHostUnix) return std::nullopt;
  const unsigned unixMode = header.m_uExternalAttr >> 16;
  const unsigned type = unixMode & kTypeMask;
  if (type != 0 && type != kRegularFile) return std::nullopt;
  const unsigned execute = unixMode & 0111;
  if (execute == 0) return std::nullopt;
  return 0644u | execute;
}

std::string_view TrimSeparators(std::string_view text) {
  while (!text.empty() && (text.back() == '\\' || text.back() == '/')) text.remove_suffix(1);
  return text;
}

}  // namespace

bool CZipFileHeader::IsDirectory() const noexcept {
  return (m_uExternalAttr & host::FILE_ATTRIBUTE_DIRECTORY) != 0 ||
         (!m_strFileName.empty() && m_strFileName.back() == '\\');
}

bool CZipFileHeader::IsEncrypted() const noexcept { return (m_uFlag & zip::kFlagEncrypted) != 0; }

void CZipArchive::Fail(CZipException::Cause cause) const { throw CZipException(cause, m_strPath); }

void CZipArchive::Open(std::string_view archivePath) {
  if (IsOpen()) return;
  m_strPath = archivePath;
  // Packages may arrive read-only; the install deletes them once they are unpacked.
  host::SetFileAttributes(archivePath, host::FILE_ATTRIBUTE_NORMAL);
  auto file = host::File::Open(archivePath, host::File::Mode::Read);
  if (!file) Fail(CZipException::ZIP_FILE_ERROR);
  const auto fileSize = file->Size();
  if (!fileSize) Fail(CZipException::ZIP_FILE_ERROR);
  m_file = std::move(*file);
  try {
    ReadCentralDirectory(FindCentralDirectory(*fileSize));
  } catch (...) {
    Close(TRUE);
    throw;
  }
}

CZipArchive::Location CZipArchive::FindCentralDirectory(std::uint64_t fileSize) {
  if (fileSize < zip::kEndRecordSize) Fail(CZipException::ZIP_CDIR_NOT_FOUND);
  const std::uint64_t tailStart =
      fileSize - std::min<std::uint64_t>(fileSize, zip::kEndRecordSearchSpan);
  std::string tail(static_cast<std::size_t>(fileSize - tailStart), '\0');
  if (!m_file.ReadAt(tailStart, tail.data(), tail.size())) Fail(CZipException::ZIP_BAD_ARCHIVE);

  // Searching backwards finds the real record before any signature bytes inside its comment;
  // a candidate whose comment would run past the end of the file is not a record.
  for (std::size_t at = tail.size() - zip::kEndRecordSize + 1; at-- > 0;) {
    host::ByteReader record(tail, at);
    if (record.U32() != zip::kEndRecordSignature) continue;
    const std::uint16_t thisDisk = record.U16();
    const std::uint16_t directoryDisk = record.U16();
    const std::uint16_t entriesOnDisk = record.U16();
    const std::uint16_t entryCount = record.U16();
    const std::uint32_t directorySize = record.U32();
    const std::uint32_t directoryOffset = record.U32();
    const std::uint16_t commentLength = record.U16();
    if (record.remaining() < commentLength) continue;

    // Spanned archives never reach the install; only single-volume archives are read.
    if (thisDisk != 0 || directoryDisk != 0 || entriesOnDisk != entryCount) {
      Fail(CZipException::ZIP_BAD_ARCHIVE);
    }
    const std::uint64_t recordPosition = tailStart + at;
    if (recordPosition < std::uint64_t{directoryOffset} + directorySize) {
      Fail(CZipException::ZIP_BAD_ARCHIVE);
    }
    if ((entryCount == 0) != (directorySize == 0)) Fail(CZipException::ZIP_BAD_ARCHIVE);
    // ZIP data appended to a program keeps offsets relative to its own start.
    const std::uint64_t directoryStart = recordPosition - directorySize;
    return {directoryStart - directoryOffset, directoryStart, directorySize, entryCount};
  }
  Fail(CZipException::ZIP_CDIR_NOT_FOUND);
}

void CZipArchive::ReadCentralDirectory(const Location& location) {
  std::string directory(location.directorySize, '\0');
  if (!m_file.ReadAt(location.directoryStart, directory.data(), directory.size())) {
    Fail(CZipException::ZIP_BAD_ARCHIVE);
  }
  m_uArchiveStart = location.archiveStart;
  m_uDirectoryStart = location.directoryStart;
  m_headers.clear();
  m_headers.reserve(location.entryCount);
  host::ByteReader reader(directory);
  for (std::uint16_t i = 0; i < location.entryCount; ++i) {
    CZipFileHeader header;
    if (reader.U32() != zip::kCentralHeaderSignature) Fail(CZipException::ZIP_BAD_ARCHIVE);
    header.m_uVersionMadeBy = reader.U16();
    reader.Skip(2);  // version needed to extract
    header.m_uFlag = reader.U16();
    header.m_uMethod = reader.U16();
    header.m_uModTime = reader.U16();
    header.m_uModDate = reader.U16();
    header.m_uCrc32 = reader.U32();
    header.m_uComprSize = reader.U32();
    header.m_uUncomprSize = reader.U32();
    const std::uint16_t nameLength = reader.U16();
    const std::uint16_t extraLength = reader.U16();
    const std::uint16_t commentLength = reader.U16();
    reader.Skip(4);  // disk number start, internal attributes
    header.m_uExternalAttr = reader.U32();
    header.m_uOffset = reader.U32();
    header.m_strStoredName = reader.Bytes(nameLength);
    reader.Skip(std::uint64_t{extraLength} + commentLength);
    if (!reader.ok()) Fail(CZipException::ZIP_BAD_ARCHIVE);
    header.m_strFileName = DecodeZipEntryName(header.m_strStoredName, header.m_uFlag);
    m_headers.push_back(std::move(header));
  }
}

BOOL CZipArchive::GetFileInfo(CZipFileHeader& header, std::uint16_t index) const {
  if (!IsOpen() || index >= m_headers.size()) return FALSE;
  header = m_headers[index];
  return TRUE;
}

std::string CZipArchive::DestinationPath(const CZipFileHeader& header, std::string_view folder,
                                         BOOL fullPath, std::string_view newName) const {
  std::string name = newName.empty() ? header.GetFileName() : std::string(newName);
  if (!fullPath) name = host::WindowsFileName(TrimSeparators(name));
  const std::string_view relative = TrimSeparators(name);
  // A name from an archive must not reach outside the folder it is unpacked into.
  if (!host::IsSafeRelativePath(relative) || relative.find('\0') != std::string_view::npos) {
    Fail(CZipException::ZIP_UNSAFE_NAME);
  }
  return std::string(TrimSeparators(folder)) + "\\" + std::string(relative);
}

BOOL CZipArchive::ExtractDirectory(const CZipFileHeader& header, const std::string& destination) {
  if (!host::CreateDirectories(destination)) Fail(CZipException::ZIP_FILE_ERROR);
  return host::SetFileAttributes(destination, AttributesOf(header));
}

std::uint64_t CZipArchive::LocateEntryData(const CZipFileHeader& header) {
  const std::uint64_t headerStart = m_uArchiveStart + header.m_uOffset;
  if (headerStart + zip::kLocalHeaderSize > m_uDirectoryStart) Fail(CZipException::ZIP_BAD_ARCHIVE);
  std::string bytes(zip::kLocalHeaderSize, '\0');
  if (!m_file.ReadAt(headerStart, bytes.data(), bytes.size())) Fail(CZipException::ZIP_BAD_ARCHIVE);

  host::ByteReader local(bytes);
  const std::uint32_t signature = local.U32();
  local.Skip(2);  // version needed to extract
  const std::uint16_t flags = local.U16();
  const std::uint16_t method = local.U16();
  local.Skip(4);  // time and date
  const std::uint32_t crc = local.U32();
  const std::uint32_t compressedSize = local.U32();
  const std::uint32_t uncompressedSize = local.U32();
  const std::uint16_t nameLength = local.U16();
  const std::uint16_t extraLength = local.U16();

  const bool sizesFollowData = (header.m_uFlag & zip::kFlagDataDescriptor) != 0;
  if (signature != zip::kLocalHeaderSignature || flags != header.m_uFlag ||
      method != header.m_uMethod || nameLength != header.m_strStoredName.size() ||
      (!sizesFollowData && (crc != header.m_uCrc32 || compressedSize != header.m_uComprSize ||
                            uncompressedSize != header.m_uUncomprSize))) {
    Fail(CZipException::ZIP_BAD_ARCHIVE);
  }
  const std::uint64_t dataStart = headerStart + zip::kLocalHeaderSize + nameLength + extraLength;
  if (dataStart + header.m_uComprSize > m_uDirectoryStart) Fail(CZipException::ZIP_BAD_ARCHIVE);
  return dataStart;
}

BOOL CZipArchive::ExtractFile(std::uint16_t index, std::string_view folder, BOOL fullPath,
                              std::string_view newName, ZipProgressCallback callback,
                              void* userData, DWORD bufferSize) {
  if (!IsOpen() || index >= m_headers.size()) {
    host::SetLastError(host::ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const CZipFileHeader& header = m_headers[index];
  const std::string destination = DestinationPath(header, folder, fullPath, newName);
  if (header.IsDirectory()) return ExtractDirectory(header, destination);
  if (header.IsEncrypted()) {
    host::SetLastError(host::ERROR_NOT_SUPPORTED);
    return FALSE;
  }

  const std::uint64_t dataStart = LocateEntryData(header);
  if (header.m_uMethod != zip::kMethodStored && header.m_uMethod != zip::kMethodDeflated) {
    Fail(CZipException::ZIP_UNSUPPORTED_METHOD);
  }
  if (header.m_uMethod == zip::kMethodStored && header.m_uComprSize != header.m_uUncomprSize) {
    Fail(CZipException::ZIP_BAD_ARCHIVE);
  }
  ZipEntryReader reader(m_file, dataStart, header.m_uComprSize, header.m_uUncomprSize,
                        header.m_uMethod);

  // The entry is written beside its destination under a name no file has yet and moved into place
  // only once its checksum matched, so neither a file already there nor a reader ever sees a part.
  // Its folder is made only when missing: most entries share theirs with the one before.
  auto output = [this, &destination] {
    auto first = host::FileReplacement::Begin(destination);
    if (first || host::GetLastError() != host::ERROR_PATH_NOT_FOUND) return first;
    if (!host::CreateDirectories(host::WindowsParentFolder(destination))) Fail(CZipException::ZIP_FILE_ERROR);
    return host::FileReplacement::Begin(destination);
  }();
  if (!output) Fail(CZipException::ZIP_FILE_ERROR);

  // No larger than the entry needs (one byte over shows the end in one read): a buffer of the
  // full block size for each of thousands of small files costs more than their data.
  const std::size_t blockSize = bufferSize == 0 ? 65536 : bufferSize;
  std::vector<char> buffer(std::min<std::uint64_t>(blockSize, std::uint64_t{header.m_uUncomprSize} + 1));
  DWORD written = 0;
  bool stopped = false;
  for (;;) {
    if (m_stop.stop_requested()) {
      stopped = true;
      break;
    }
    const std::size_t count = reader.Read(buffer.data(), buffer.size());
    if (count > 0) {
      if (!output->Write(buffer.data(), count)) Fail(CZipException::ZIP_FILE_ERROR);
      written += static_cast<DWORD>(count);
      if (callback != nullptr && !callback(header.m_uUncomprSize, written, userData)) {
        stopped = true;
        break;
      }
    }
    if (count < buffer.size()) break;
  }

  switch (reader.error()) {
    case ZipEntryReader::ReadError::None:
      break;
    case ZipEntryReader::ReadError::ShortArchive:
    case ZipEntryReader::ReadError::BadData:
    case ZipEntryReader::ReadError::TooLong:
      host::SetLastError(host::ERROR_INVALID_DATA);
      Fail(CZipException::ZIP_BAD_ARCHIVE);
  }
  if (stopped) {
    host::SetLastError(host::ERROR_CANCELLED);
    return FALSE;
  }
  if (!reader.Complete()) {
    host::SetLastError(host::ERROR_HANDLE_EOF);
    return FALSE;
  }
  if (reader.Crc32() != header.m_uCrc32) {
    host::SetLastError(host::ERROR_INVALID_DATA);
    Fail(CZipException::ZIP_BAD_CRC);
  }

  // A whole client is thousands of entries: they are placed without a sync each, and the install
  // makes a package durable with one sync of its file system before it counts the package as done.
  host::FileReplacement::CommitOptions placement;
  placement.attributes = AttributesOf(header);
  placement.mode = ModeOf(header);
  const FILETIME modified = FileTimeFromDosDateTime({header.m_uModDate, header.m_uModTime});
  placement.times = std::array<struct timespec, 2>{timespec{0, UTIME_NOW}, host::TimespecFromFileTime(modified)};
  placement.sync = false;
  if (!output->Commit(placement)) Fail(CZipException::ZIP_FILE_ERROR);
  return TRUE;
}

void CZipArchive::Close(BOOL /*afterException*/) noexcept {
  m_headers.clear();
  m_file.Close();
  m_uArchiveStart = 0;
  m_uDirectoryStart = 0;
}

}  // namespace veliro
