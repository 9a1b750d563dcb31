#pragma once
// The file system as the launcher sees it: Windows paths, Windows attributes and times, 64-bit
// sizes. Every call that fails sets the last error and reports failure; none throws.

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

namespace host {

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// --- Times -----------------------------------------------------------------------------------

FILETIME FileTimeFromUnix(std::int64_t seconds, std::uint32_t nanoseconds = 0) noexcept;
std::int64_t UnixSecondsFromFileTime(FILETIME time) noexcept;
FILETIME CurrentFileTime() noexcept;
// The host's form of a time, for the times of a new file (FileReplacement::CommitOptions).
struct timespec TimespecFromFileTime(FILETIME time) noexcept;

// --- Queries ---------------------------------------------------------------------------------

bool PathExists(std::string_view path);   // a file or a folder
bool IsDirectory(std::string_view path);

// Windows attributes of a file or folder; INVALID_FILE_ATTRIBUTES on failure.
DWORD GetFileAttributes(std::string_view path);
// Sets READONLY, HIDDEN, SYSTEM and ARCHIVE; NORMAL (alone) clears them all. DIRECTORY is ignored.
BOOL SetFileAttributes(std::string_view path, DWORD attributes);

// Size of a file in bytes; nullopt for a missing file or a folder.
std::optional<std::uint64_t> GetFileSize(std::string_view path);

struct FileTimes {
  FILETIME creation;
  FILETIME lastAccess;
  FILETIME lastWrite;
};
std::optional<FileTimes> GetFileTimes(std::string_view path);

struct FileSizeAndTime {
  std::uint64_t size = 0;
  FILETIME lastWrite;
};
// Size and last-write time in one query, for comparisons over many files; nullopt for a missing
// file or a folder (ERROR_ACCESS_DENIED), as GetFileSize.
std::optional<FileSizeAndTime> GetFileSizeAndLastWrite(std::string_view path);
// Sets the times that are given; an absent one is left as it is.
BOOL SetFileTimes(std::string_view path, const FILETIME* creation, const FILETIME* lastAccess,
                  const FILETIME* lastWrite);

// --- Changes ---------------------------------------------------------------------------------

// Creates one folder; fails with ERROR_ALREADY_EXISTS when it exists and ERROR_PATH_NOT_FOUND when
// its parent does not.
BOOL CreateDirectory(std::string_view path);
// Creates a folder and every missing parent; succeeds when it already exists.
BOOL CreateDirectories(std::string_view path);
// Removes an empty folder (ERROR_DIR_NOT_EMPTY otherwise).
BOOL RemoveDirectory(std::string_view path);
// Deletes a file. A read-only file is refused with ERROR_ACCESS_DENIED, as Windows does.
BOOL DeleteFile(std::string_view path);
// Copies a file with its last-write time and attributes; with `failIfExists` an existing target
// fails with ERROR_FILE_EXISTS. The target appears complete or not at all.
BOOL CopyFile(std::string_view from, std::string_view to, bool failIfExists);
// Renames a file or folder; with `replaceExisting` an existing target file is replaced.
BOOL MoveFile(std::string_view from, std::string_view to, bool replaceExisting);

// --- Searching -------------------------------------------------------------------------------

struct FindData {
  std::string name;   // the entry's name, without its folder
  DWORD attributes = 0;
  std::uint64_t size = 0;
  FileTimes times{};
};
// Entries of a folder whose names match the pattern's last component ("*", "?" wildcards, without
// regard to case, "*.*" matches every name). "." and ".." are not listed. An empty result sets
// ERROR_FILE_NOT_FOUND (no match) or ERROR_PATH_NOT_FOUND (no folder).
std::vector<FindData> FindFiles(std::string_view pattern);
bool MatchesWildcard(std::string_view name, std::string_view pattern) noexcept;

// --- Disk space ------------------------------------------------------------------------------

struct DiskSpace {
  std::uint64_t freeBytesForCaller = 0;
  std::uint64_t totalBytes = 0;
  std::uint64_t totalFreeBytes = 0;
};
// Space on the drive that holds `path` (a drive root such as "D:\" or any folder on it).
std::optional<DiskSpace> GetDiskFreeSpace(std::string_view path);

// --- Whole-file helpers ----------------------------------------------------------------------

// The whole content of a file, by its Windows path or by its host path (for files that have no
// Windows name, such as the registry store); nullopt with the last error set when it cannot be read.
std::optional<std::string> ReadWholeFile(std::string_view path);
std::optional<std::string> ReadWholeHostFile(const std::string& hostPath);

// Replaces a file's content safely: writes a temporary file beside it, syncs it, renames it over
// the target and syncs the folder. A failure at any point leaves the old file untouched.
BOOL ReplaceFileContent(std::string_view path, std::string_view content);
// The same by host path, without the read-only check (the caller has made it): the new file keeps
// the old one's mode and, where the process may set it, its owner. The temporary file has a name of
// its own, so no other file beside the target is ever touched.
BOOL ReplaceHostFileContent(const std::string& hostPath, std::string_view content);

// --- Replacing a file by a stream -------------------------------------------------------------

// A file's new content, written as a stream to a temporary file of its own beside the target and
// put in place only by Commit: synced, given the old file's mode (and owner where the process may
// set it), renamed over the target, folder synced. Dropped without Commit, it removes its
// temporary file and the target stays as it was; no other file beside the target is touched.
class FileReplacement {
 public:
  // How Commit puts the new content in place.
  struct CommitOptions {
    // False: the name must still be free when the new file is placed (ERROR_FILE_EXISTS when it
    // is not, and the new content is dropped), so a file that appeared meanwhile is never lost.
    bool overwrite = true;
    // The new file's permission bits; without, the replaced file's (and its owner), or 0644 for a
    // new file.
    std::optional<unsigned> mode;
    // The new file's Windows attributes, kept as SetFileAttributes keeps them (read-only in the
    // mode, which then defaults to 0644 without write bits; hidden, system and archive beside it).
    std::optional<DWORD> attributes;
    // The new file's last-access and last-write times; without, the time of writing.
    std::optional<std::array<struct timespec, 2>> times;
    // False where the caller makes a whole batch durable at once (SyncFileSystemOf) instead of one
    // file at a time: the file and its folder are then not synced here. A process that dies still
    // never leaves a partial file under the real name; only a power loss before the batch's sync
    // can.
    bool sync = true;
  };

  // By Windows path; a read-only target is refused with ERROR_ACCESS_DENIED, as Windows refuses
  // to overwrite it. The refusal comes from Commit, which looks only when a file is in the way: a
  // new file (an extraction's thousands) costs no look at all.
  static std::optional<FileReplacement> Begin(std::string_view path);
  // By host path, without the read-only check (the caller has made it).
  static std::optional<FileReplacement> BeginHost(const std::string& hostPath);

  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&&) = delete;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();

  bool Write(const void* data, std::size_t size);
  bool Write(std::string_view data) { return Write(data.data(), data.size()); }
  // The temporary file's host path, for metadata that must be in place before the file is.
  const std::string& TemporaryHostPath() const noexcept { return temporaryPath_; }
  // Puts the new content in place; FALSE with the last error set leaves the old file untouched.
  BOOL Commit() { return Commit(CommitOptions{}); }
  BOOL Commit(const CommitOptions& options);

 private:
  FileReplacement(int fd, std::string temporaryPath, std::string targetPath) noexcept;
  // Places the committed file under its real name; FALSE with the last error set.
  bool PlaceFile(bool overwrite);

  int fd_ = -1;
  std::string temporaryPath_;
  std::string targetPath_;
  bool refuseReadOnly_ = false;
};

// Makes everything written so far to the file system that holds `path` (a Windows path) durable:
// the one sync of a batch of replacements committed without their own.
BOOL SyncFileSystemOf(std::string_view path);

// --- Open files ------------------------------------------------------------------------------

// An open file with 64-bit positions; closed by its destructor.
class File {
 public:
  enum class Mode {
    Read,         // existing file, read only
    ReadWrite,    // existing file, read and write
    OpenAlways,   // read and write, created when missing, content kept
    CreateAlways, // read and write, created or truncated
    CreateNew,    // read and write, fails with ERROR_FILE_EXISTS when the file exists
    AppendAlways, // as OpenAlways, but every write lands at the end whatever the position
  };

  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  ~File();

  // Opens a file by its Windows path.
  static std::optional<File> Open(std::string_view path, Mode mode);
  // Opens a file by its host path (for files that have no Windows name, such as test fixtures).
  static std::optional<File> OpenHost(const std::string& hostPath, Mode mode);

  bool IsOpen() const noexcept { return fd_ >= 0; }
  int Descriptor() const noexcept { return fd_; }

  // Reads up to `size` bytes; returns the count (0 at the end) or -1 on error.
  std::int64_t Read(void* buffer, std::size_t size);
  // Writes all bytes; false on error (a short write is retried until complete or failed).
  bool Write(const void* data, std::size_t size);
  bool Write(std::string_view data) { return Write(data.data(), data.size()); }
  // Reads exactly `size` bytes at `offset` without moving the position; false on a short read.
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size);

  bool Seek(std::uint64_t position);
  bool SeekToEnd();
  std::optional<std::uint64_t> Position() const;
  std::optional<std::uint64_t> Size() const;
  bool Truncate(std::uint64_t size);
  bool Sync();
  void Close() noexcept;

 private:
  explicit File(int fd) noexcept : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace host
