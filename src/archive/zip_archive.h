#pragma once
// Reading ZIP archives: the install packages and the self-extracting install program, whose ZIP
// data follows the program's code. Damaged archives throw CZipException.

#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "archive/zip_exception.h"
#include "platform/files.h"
#include "platform/win_types.h"

namespace veliro {

// What the reader knows of one entry: its central directory record.
class CZipFileHeader {
 public:
  // The name as the launcher uses it: UTF-8, folders separated by "\".
  const std::string& GetFileName() const noexcept { return m_strFileName; }
  bool IsDirectory() const noexcept;
  bool IsEncrypted() const noexcept;

  std::string m_strFileName;
  std::string m_strStoredName;  // the bytes as stored
  std::uint16_t m_uVersionMadeBy = 0;
  std::uint16_t m_uFlag = 0;
  std::uint16_t m_uMethod = 0;
  std::uint16_t m_uModTime = 0;
  std::uint16_t m_uModDate = 0;
  DWORD m_uCrc32 = 0;
  DWORD m_uComprSize = 0;
  DWORD m_uUncomprSize = 0;
  DWORD m_uExternalAttr = 0;  // Windows attribute bits in the low byte
  DWORD m_uOffset = 0;        // of the local header, from the start of the archive
};

// Called after each written block with the entry's size and the bytes written so far; FALSE stops
// the extraction of the entry.
using ZipProgressCallback = BOOL (*)(DWORD totalBytes, DWORD writtenBytes, void* userData);

class CZipArchive {
 public:
  CZipArchive() = default;
  CZipArchive(const CZipArchive&) = delete;
  CZipArchive& operator=(const CZipArchive&) = delete;
  ~CZipArchive() { Close(FALSE); }

  // Opens an existing archive and reads its central directory. Does nothing when this object is
  // already open. Throws CZipException when the file cannot be read or is not a sound archive.
  void Open(std::string_view archivePath);
  bool IsOpen() const noexcept { return m_file.IsOpen(); }

  std::uint16_t GetCount() const noexcept { return static_cast<std::uint16_t>(m_headers.size()); }
  // FALSE when no archive is open or the index is out of range.
  BOOL GetFileInfo(CZipFileHeader& header, std::uint16_t index) const;

  // Extracts one entry below `folder` (a Windows path): with `fullPath` under its stored folders,
  // else under its file name only; a non-empty `newName` replaces the entry's name. A file is
  // written under a temporary name and moved into place only once its checksum matched.
  // TRUE when the entry was written completely and its times and attributes were set; FALSE for
  // an encrypted entry, a stop from the callback or the stop request, or an entry whose data ends
  // early (nothing is left under the destination name then, and no temporary file either).
  // Entries are not synced one by one: see host::SyncFileSystemOf. Throws CZipException for a name that leaves the
  // folder, a damaged entry, a checksum mismatch, an unsupported method and file errors.
  BOOL ExtractFile(std::uint16_t index, std::string_view folder, BOOL fullPath = TRUE,
                   std::string_view newName = {}, ZipProgressCallback callback = nullptr,
                   void* userData = nullptr, DWORD bufferSize = 65536);

  // Extractions check this request between blocks and end like a stop from their callback.
  void SetStopRequest(std::stop_token stop) noexcept { m_stop = std::move(stop); }

  // Releases the central directory and closes the file.
  void Close(BOOL afterException = FALSE) noexcept;

  const std::string& GetArchivePath() const noexcept { return m_strPath; }

 private:
  struct Location {
    std::uint64_t archiveStart;    // where offset 0 of the archive lies in the file
    std::uint64_t directoryStart;  // in the file
    std::uint32_t directorySize;
    std::uint16_t entryCount;
  };

  Location FindCentralDirectory(std::uint64_t fileSize);
  void ReadCentralDirectory(const Location& location);
  std::string DestinationPath(const CZipFileHeader& header, std::string_view folder, BOOL fullPath,
                              std::string_view newName) const;
  BOOL ExtractDirectory(const CZipFileHeader& header, const std::string& destination);
  std::uint64_t LocateEntryData(const CZipFileHeader& header);
  [[noreturn]] void Fail(CZipException::Cause cause) const;

  host::File m_file;
  std::string m_strPath;
  std::vector<CZipFileHeader> m_headers;
  std::uint64_t m_uArchiveStart = 0;
  std::uint64_t m_uDirectoryStart = 0;
  std::stop_token m_stop;
};

}  // namespace veliro
