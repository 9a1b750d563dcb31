/*
 * Maps Windows-style file calls onto POSIX calls. Each public call turns its path into a host path
 * through HostPathOrError, makes the host calls and turns errno into a Windows last error, telling
 * a missing file from a missing folder. A file's read-only flag is its write permission bits,
 * while the other flags and a set creation time live in extended attributes; a mark on the folder
 * lets FindFiles skip reading them in every other folder. Whole-file writes go through
 * FileReplacement, which fills a temporary file beside the target and renames it over the target
 * in Commit, so the target is never seen half written. File wraps one open descriptor for reads,
 * writes and seeks.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/last_error.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace host {
namespace {

// How Windows attributes live on the host:
// - READONLY of a file is the absence of write permission bits: every host tool sees and keeps it.
//   On a folder, Windows' read-only flag does not stop files being created inside it, so there it
//   is kept in the extended attribute below instead of the permission bits.
// - HIDDEN, SYSTEM and ARCHIVE (and a folder's READONLY) are kept in the extended attribute
//   "user.veliro.attributes" as a decimal number; it travels with the file on rename and survives
//   restarts. File systems without user attributes keep only the read-only flag.
// - The creation time, which Linux can read (statx birth time) but never set, is kept in
//   "user.veliro.creation_time" (FILETIME ticks) once the launcher has set it; without it the birth
//   time is reported, else the last-write time.
// - A folder in which the launcher stored either of them for an entry carries
//   "user.veliro.entries_attributed", so a listing of any other folder (nearly all of a game's)
//   costs one statx per entry and no attribute reads.
constexpr const char* kAttributesXattr = "user.veliro.attributes";
constexpr const char* kCreationTimeXattr = "user.veliro.creation_time";
constexpr const char* kFolderMarkXattr = "user.veliro.entries_attributed";
constexpr DWORD kXattrAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// FILETIME counts 100 ns ticks, so one second is ten million ticks.
constexpr std::uint64_t kTicksPerSecond = 10'000'000;
constexpr std::uint64_t kUnixEpochTicks = 116'444'736'000'000'000ULL;   // 1970-01-01 in FILETIME

// Sets the last error for a failed call on `host`: a missing entry whose folder is missing too is
// "path not found" (3), as Windows tells the two apart.
void SetErrorFor(const fs::path& hostPath, int error) {
  // ENOENT alone cannot tell which part is missing, so the parent folder is checked. For
  // save/slot1.dat with save present the result is ERROR_FILE_NOT_FOUND; with save absent it is
  // ERROR_PATH_NOT_FOUND.
  if (error == ENOENT) {
    std::error_code ec;
    const bool parentExists = fs::is_directory(hostPath.parent_path(), ec);
    SetLastError(parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    return;
  }
  SetLastError(ErrorFromErrno(error));
}

std::optional<std::string> ReadXattr(const fs::path& path, const char* name) {
  // 64 bytes holds any decimal number stored here. A longer value makes getxattr fail, and any
  // failure, whether the attribute is missing or the file system has none, reads as no stored
  // value.
  char buffer[64];
  const ssize_t length = ::getxattr(path.c_str(), name, buffer, sizeof buffer);
  if (length < 0) return std::nullopt;
  return std::string(buffer, static_cast<std::size_t>(length));
}

bool WriteXattr(const fs::path& path, const char* name, const std::string& value) {
  return ::setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

// Marks the folder that holds `entry` as one whose entries may carry stored attributes. Only a
// listing's shortcut depends on it, so a file system that refuses it loses nothing else.
void MarkFolderOf(const fs::path& entry) {
  // errno is saved and restored, so the attribute calls below cannot overwrite the errno of the
  // caller's own step.
  const int saved = errno;
  // A bare file name lives in the current folder.
  const fs::path folder = entry.has_parent_path() ? entry.parent_path() : fs::path(".");
  char present = 0;
  // The mark is written only when it is missing, which spares a write on every change. A failed
  // write is ignored.
  if (::getxattr(folder.c_str(), kFolderMarkXattr, &present, 1) < 0)
    ::setxattr(folder.c_str(), kFolderMarkXattr, "1", 1, 0);
  errno = saved;
}

bool IsFolderMarked(const char* folder) {
  char present = 0;
  return ::getxattr(folder, kFolderMarkXattr, &present, 1) >= 0;
}

// Reads the leading digits and stops at the first other character, so "12x" gives 12, and an empty
// or non-numeric value gives 0.
std::uint64_t ParseDecimal(const std::string& text) {
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

FILETIME FromTimespec(const struct timespec& ts) {
  return FileTimeFromUnix(ts.tv_sec, static_cast<std::uint32_t>(ts.tv_nsec));
}

struct timespec ToTimespec(FILETIME time) {
  struct timespec ts {};
  const auto ticks = static_cast<std::int64_t>(time.ticks) - static_cast<std::int64_t>(kUnixEpochTicks);
  std::int64_t seconds = ticks / static_cast<std::int64_t>(kTicksPerSecond);
  std::int64_t remainder = ticks % static_cast<std::int64_t>(kTicksPerSecond);
  // C++ division truncates toward zero, so a negative remainder is moved back into range. For
  // example, 1 tick before the Unix epoch gives seconds -1 and remainder 9'999'999, that is,
  // tv_nsec 999'999'900.
  if (remainder < 0) {
    remainder += kTicksPerSecond;
    --seconds;
  }
  ts.tv_sec = static_cast<time_t>(seconds);
  // One tick is 100 ns.
  ts.tv_nsec = static_cast<long>(remainder * 100);
  return ts;
}

// The attributes a host mode gives, and those stored beside it when `path` is given.
DWORD AttributesOf(const fs::path* path, mode_t mode) {
  DWORD attributes = 0;
  const bool directory = S_ISDIR(mode);
  if (directory) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  // A file with no write bit for owner, group or other is READONLY. A folder's permission bits are
  // never read this way.
  if (!directory && (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    attributes |= FILE_ATTRIBUTE_READONLY;
  }
  // With a null path no attribute is read; a listing of an unmarked folder relies on this.
  if (const auto stored = path ? ReadXattr(*path, kAttributesXattr) : std::nullopt) {
    const auto bits = static_cast<DWORD>(ParseDecimal(*stored));
    attributes |= bits & kXattrAttributes;
    // The stored READONLY bit counts only for folders, so for a file the mode alone decides
    // read-only.
    if (directory) attributes |= bits & FILE_ATTRIBUTE_READONLY;
  }
  // NORMAL is reported only when no other flag is set. For example, a writable plain file with no
  // stored value gives FILE_ATTRIBUTE_NORMAL.
  if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
  return attributes;
}

std::optional<fs::path> HostPathOrError(std::string_view path) {
  // An empty path is refused here, before ToHostPath sees it.
  if (path.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
  return ToHostPath(path);
}

bool IsReadOnlyFile(const fs::path& path) {
  // Uses stat, so a symbolic link is judged by its target, and a missing file counts as not
  // read-only.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) &&
         (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool SyncFolder(const fs::path& folder) {
  // Syncing the folder makes a rename done inside it durable.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  // write may store fewer bytes than asked. The loop goes on from where it stopped and retries on
  // EINTR.
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Copies the rest of `from` into the replacement; false with the last error set.
bool CopyContent(int from, FileReplacement& to) {
  // Content is moved in 64 KiB pieces, so a file of any size passes through a fixed buffer.
  std::array<char, 64 * 1024> buffer;
  for (;;) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      SetLastError(ErrorFromErrno(errno));
      return false;
    }
    if (got == 0) return true;
    // The replacement's Write sets the last error itself.
    if (!to.Write(buffer.data(), static_cast<std::size_t>(got))) return false;
  }
}

FILETIME FromStatx(const struct statx_timestamp& t) { return FileTimeFromUnix(t.tv_sec, t.tv_nsec); }

// The three times of a statx result, with the stored creation time of `path` when it is given.
FileTimes TimesOf(const struct statx& stx, const fs::path* path) {
  FileTimes times;
  times.lastAccess = FromStatx(stx.stx_atime);
  times.lastWrite = FromStatx(stx.stx_mtime);
  // A stored creation time wins over the birth time. The birth time is used only when statx
  // reports it (STATX_BTIME in the mask), and the last-write time comes last.
  if (const auto stored = path ? ReadXattr(*path, kCreationTimeXattr) : std::nullopt) {
    times.creation = FILETIME{ParseDecimal(*stored)};
  } else if (stx.stx_mask & STATX_BTIME) {
    times.creation = FromStatx(stx.stx_btime);
  } else {
    times.creation = times.lastWrite;
  }
  return times;
}

// The three times of a host file; the last error is set when it cannot be read.
std::optional<FileTimes> TimesOfHostPath(const fs::path& hostPath) {
  struct statx stx {};
  if (::statx(AT_FDCWD, hostPath.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &stx) != 0) {
    SetErrorFor(hostPath, errno);
    return std::nullopt;
  }
  return TimesOf(stx, &hostPath);
}

}  // namespace

// --- Times -----------------------------------------------------------------------------------

FILETIME FileTimeFromUnix(std::int64_t seconds, std::uint32_t nanoseconds) noexcept {
  // For example, 1 second and 550 nanoseconds give 10'000'000 + 5 ticks past the epoch offset, so
  // anything under 100 ns is dropped. A result before tick 0 is clamped to 0.
  const std::int64_t ticks = seconds * static_cast<std::int64_t>(kTicksPerSecond) + nanoseconds / 100 +
                             static_cast<std::int64_t>(kUnixEpochTicks);
  return FILETIME{ticks < 0 ? 0 : static_cast<std::uint64_t>(ticks)};
}

std::int64_t UnixSecondsFromFileTime(FILETIME time) noexcept {
  // Division truncates toward zero, so a time before the Unix epoch rounds toward it: 1 tick
  // before it gives 0, not -1.
  return (static_cast<std::int64_t>(time.ticks) - static_cast<std::int64_t>(kUnixEpochTicks)) /
         static_cast<std::int64_t>(kTicksPerSecond);
}

struct timespec TimespecFromFileTime(FILETIME time) noexcept { return ToTimespec(time); }

FILETIME CurrentFileTime() noexcept {
  struct timespec ts {};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return FromTimespec(ts);
}

// --- Queries ---------------------------------------------------------------------------------

bool PathExists(std::string_view path) { return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

bool IsDirectory(std::string_view path) {
  const DWORD attributes = GetFileAttributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Uses stat, so a symbolic link reports its target's attributes.
DWORD GetFileAttributes(std::string_view path) {
  const auto hostPath = HostPathOrError(path);
  if (!hostPath) return INVALID_FILE_ATTRIBUTES;
  struct stat st {};
  if (::stat(hostPath->c_str(), &st) != 0) {
    SetErrorFor(*hostPath, errno);
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesOf(&*hostPath, st.st_mode);
}

BOOL SetFileAttributes(std::string_view path, DWORD attributes) {
  const auto hostPath = HostPathOrError(path);
  if (!hostPath) return FALSE;
  struct stat st {};
  if (::stat(hostPath->c_str(), &st) != 0) {
    SetErrorFor(*hostPath, errno);
    return FALSE;
  }
  const bool directory = S_ISDIR(st.st_mode);
  // NORMAL alone means no flags, so it also clears everything stored below.
  if (attributes == FILE_ATTRIBUTE_NORMAL) attributes = 0;

  if (!directory) {
    const mode_t writeBits = S_IWUSR | S_IWGRP | S_IWOTH;
    // Keeps the permission, setuid, setgid and sticky bits; the file-type bits are not chmod's to
    // set.
    mode_t mode = st.st_mode & 07777;
    // Setting READONLY drops every write bit. Clearing it gives back only the owner's write bit,
    // and only when no write bit was set, so an already writable file keeps its mode.
    if (attributes & FILE_ATTRIBUTE_READONLY) {
      mode &= ~writeBits;
    } else if ((mode & writeBits) == 0) {
      mode |= S_IWUSR;
    }
    if (::chmod(hostPath->c_str(), mode) != 0) {
      SetErrorFor(*hostPath, errno);
      return FALSE;
    }
  }

  // A folder's READONLY goes into the attribute along with the other flags. A file's READONLY is
  // already in its mode and is not stored twice.
  const DWORD stored = attributes & (kXattrAttributes | (directory ? FILE_ATTRIBUTE_READONLY : 0));
  // With nothing to keep, the attribute is removed, and a failure there, such as no attribute
  // being present, is ignored. ENOTSUP means the file system has no user attributes: the call
  // still succeeds, keeping only what the mode holds.
  if (stored == 0) {
    ::removexattr(hostPath->c_str(), kAttributesXattr);
  } else if (!WriteXattr(*hostPath, kAttributesXattr, std::to_string(stored)) &&
             errno != ENOTSUP) {
    SetErrorFor(*hostPath, errno);
    return FALSE;
  } else {
    // Also reached after ENOTSUP, where the folder mark then fails quietly.
    MarkFolderOf(*hostPath);
  }
  return TRUE;
}

std::optional<std::uint64_t> GetFileSize(std::string_view path) {
  const auto hostPath = HostPathOrError(path);
  if (!hostPath) return std::nullopt;
  struct stat st {};
  if (::stat(hostPath->c_str(), &st) != 0) {
    SetErrorFor(*hostPath, errno);
    return std::nullopt;
  }
  // Folders are refused with ERROR_ACCESS_DENIED rather than reporting the host's size for a
  // folder.
  if (S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(st.st_size);
}

std::optional<FileTimes> GetFileTimes(std::string_view path) {
  const auto hostPath = HostPathOrError(path);
  if (!hostPath) return std::nullopt;
  return TimesOfHostPath(*hostPath);
}

std::optional<FileSizeAndTime> GetFileSizeAndLastWrite(std::string_view path) {
  const auto hostPath = HostPathOrError(path);
  if (!hostPath) return std::nullopt;
  struct statx stx {};
  // Asks statx only for type, size and modification time and reads no attribute, so it costs less
  // than GetFileTimes.
  if (::statx(AT_FDCWD, hostPath->c_str(), 0, STATX_TYPE | STATX_SIZE | STATX_MTIME, &stx) != 0) {
    SetErrorFor(*hostPath, errno);
    return std::nullopt;
  }
  if (S_ISDIR(stx.stx_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return std::nullopt;
  }
  return FileSizeAndTime{stx.stx_size, FromStatx(stx.stx_mtime)};
}

BOOL SetFileTimes(std::string_view path, const FILETIME* creation, const FILETIME* lastAccess,
                  const FILETIME* lastWrite) {
  const auto hostPath = HostPathOrError(path);
  if (!hostPath) return FALSE;
  struct timespec times[2];
  // A null pointer leaves that time unchanged through UTIME_OMIT.
  times[0] = lastAccess ? ToTimespec(*lastAccess) : timespec{0, UTIME_OMIT};
  times[1] = lastWrite ? ToTimespec(*lastWrite) : timespec{0, UTIME_OMIT};
  if (::utimensat(AT_FDCWD, hostPath->c_str(), times, 0) != 0) {
    SetErrorFor(*hostPath, errno);
    return FALSE;
  }
  // The creation time is stored as a decimal tick count, the form TimesOf reads back with
  // ParseDecimal. Without user attributes it is silently not kept.
  if (creation && !WriteXattr(*hostPath, kCreationTimeXattr, std::to_string(creation->ticks)) &&
      errno != ENOTSUP) {
    SetErrorFor(*hostPath, errno);
    return FALSE;
  }
  if (creation) MarkFolderOf(*hostPath);
  return TRUE;
}

// --- Changes ---------------------------------------------------------------------------------

BOOL CreateDirectory(std::string_view path) {
  const auto hostPath = HostPathOrError(path);
  if (!hostPath) return FALSE;
  // 0755 is reduced by the process umask.
  if (::mkdir(hostPath->c_str(), 0755) != 0) {
    // A missing parent is "path not found" here, whatever the folder's own name.
    SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL CreateDirectories(std::string_view path) {
  const auto hostPath = HostPathOrError(path);
  if (!hostPath) return FALSE;
  std::error_code ec;
  // The path is checked again afterwards, since a return from create_directories alone does not
  // prove that a folder stands there. A non-folder in the way gives ERROR_ALREADY_EXISTS.
  fs::create_directories(*hostPath, ec);
  if (ec || !fs::is_directory(*hostPath, ec)) {
    SetLastError(ec ? ErrorFromErrno(ec.value()) : ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  return TRUE;
}

BOOL RemoveDirectory(std::string_view path) {
  const auto hostPath = HostPathOrError(path);
  if (!hostPath) return FALSE;
  // POSIX lets rmdir report a non-empty folder as either EEXIST or ENOTEMPTY, so both map to the
  // same error.
  if (::rmdir(hostPath->c_str()) != 0) {
    const int error = errno;
    if (error == ENOTDIR) {
      SetLastError(ERROR_DIRECTORY);
    } else {
      SetErrorFor(*hostPath, error == EEXIST ? ENOTEMPTY : error);
    }
    return FALSE;
  }
  return TRUE;
}

BOOL DeleteFile(std::string_view path) {
  const auto hostPath = HostPathOrError(path);
  if (!hostPath) return FALSE;
  struct stat st {};
  // lstat is used so that a link to a folder is deleted as a link. The read-only check goes
  // through stat, so a link to a read-only file is refused.
  if (::lstat(hostPath->c_str(), &st) != 0) {
    SetErrorFor(*hostPath, errno);
    return FALSE;
  }
  if (S_ISDIR(st.st_mode) || IsReadOnlyFile(*hostPath)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (::unlink(hostPath->c_str()) != 0) {
    SetErrorFor(*hostPath, errno);
    return FALSE;
  }
  return TRUE;
}

BOOL CopyFile(std::string_view from, std::string_view to, bool failIfExists) {
  const auto source = HostPathOrError(from);
  // The target is converted only when the source converted, so the last error describes the first
  // bad path.
  const auto target = source ? HostPathOrError(to) : std::nullopt;
  if (!source || !target) return FALSE;

  const int in = ::open(source->c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    SetErrorFor(*source, errno);
    return FALSE;
  }
  struct stat st {};
  ::fstat(in, &st);
  if (S_ISDIR(st.st_mode)) {
    ::close(in);
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // A read-only target is refused only when it would be overwritten. With failIfExists, the later
  // no-replace rename reports an existing target as ERROR_FILE_EXISTS instead.
  if (IsReadOnlyFile(*target) && !failIfExists) {
    ::close(in);
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }

  // The copy is written to a temporary file beside the target, so a failed copy leaves any
  // existing target untouched. BeginHost leaves the read-only refusal off, since the check was
  // made above.
  auto copy = FileReplacement::BeginHost(target->string());
  if (!copy) {
    ::close(in);
    return FALSE;
  }
  const bool copied = CopyContent(in, *copy);
  ::close(in);
  if (!copied) return FALSE;
  // Stored flags are put on the temporary file so that the rename carries them to the target.
  if (const auto stored = ReadXattr(*source, kAttributesXattr)) {
    WriteXattr(copy->TemporaryHostPath(), kAttributesXattr, *stored);
    MarkFolderOf(*target);
  }
  FileReplacement::CommitOptions placement;
  placement.overwrite = !failIfExists;
  placement.mode = st.st_mode & 07777;
  // The source's mode and access and modification times go to the copy. Because a mode is given,
  // Commit does not carry over the old target's owner.
  placement.times = std::array<struct timespec, 2>{st.st_atim, st.st_mtim};
  return copy->Commit(placement);
}

BOOL MoveFile(std::string_view from, std::string_view to, bool replaceExisting) {
  const auto source = HostPathOrError(from);
  const auto target = source ? HostPathOrError(to) : std::nullopt;
  if (!source || !target) return FALSE;
  if (replaceExisting && IsReadOnlyFile(*target)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // RENAME_NOREPLACE makes the no-overwrite case a single step, with no gap between an existence
  // check and the rename.
  const unsigned flags = replaceExisting ? 0 : RENAME_NOREPLACE;
  if (::renameat2(AT_FDCWD, source->c_str(), AT_FDCWD, target->c_str(), flags) == 0) {
    // The entry's stored attributes moved with it; its new folder must say so.
    const fs::path sourceFolder = source->has_parent_path() ? source->parent_path() : fs::path(".");
    if (IsFolderMarked(sourceFolder.c_str())) MarkFolderOf(*target);
    return TRUE;
  }
  if (errno == EXDEV) {
    // Another drive: copy, then remove the original, as Windows does for files.
    if (!CopyFile(from, to, !replaceExisting)) return FALSE;
    // The original is deleted only after the copy has committed; if the delete fails, both files
    // remain.
    return DeleteFile(from);
  }
  if (errno == EEXIST) {
    SetLastError(ERROR_ALREADY_EXISTS);
  } else {
    // For ENOENT, the source is named when it no longer exists; otherwise the target is named,
    // whose missing folder gives ERROR_PATH_NOT_FOUND.
    SetErrorFor(errno == ENOENT && !fs::exists(*source) ? *source : *target, errno);
  }
  return FALSE;
}

// --- Searching -------------------------------------------------------------------------------

bool MatchesWildcard(std::string_view name, std::string_view pattern) noexcept {
  // "*.*" matches every name, including one with no dot.
  if (pattern == "*.*") pattern = "*";
  // Greedy matching with backtracking: starP and starN record the last '*' and the name position
  // it was tried at, and on a mismatch that star absorbs one more character. For example, "ab.txt"
  // against "*.txt": the star takes "a", then "b", before ".txt" matches.
  std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
  // Case folding covers ASCII letters only.
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Stars left at the end of the pattern matched the empty rest of the name.
  return p == pattern.size();
}

std::vector<FindData> FindFiles(std::string_view pattern) {
  std::vector<FindData> found;
  // Either separator splits the folder from the name pattern, and a pattern with neither searches
  // the current folder.
  const auto cut = pattern.find_last_of("\\/");
  // The folder keeps its trailing separator.
  const std::string folder = cut == std::string_view::npos ? "." : std::string(pattern.substr(0, cut + 1));
  const std::string_view namePattern = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
  const auto hostFolder = HostPathOrError(folder);
  if (!hostFolder) return found;

  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(hostFolder->c_str()), &::closedir);
  if (!listing) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return found;
  }
  const int folderFd = ::dirfd(listing.get());
  // Stored attributes are read only where the launcher ever stored one; elsewhere the one statx
  // per entry says everything.
  const bool attributed = IsFolderMarked(hostFolder->c_str());
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string_view name = entry->d_name;
    // Entries whose statx fails are skipped without an error.
    if (name == "." || name == ".." || !MatchesWildcard(name, namePattern)) continue;
    struct statx stx {};
    // statx relative to the open folder needs no full path per entry.
    if (::statx(folderFd, entry->d_name, 0, STATX_BASIC_STATS | STATX_BTIME, &stx) != 0) continue;
    // A full path is built only when stored attributes are going to be read.
    const fs::path entryPath = attributed ? *hostFolder / entry->d_name : fs::path();
    const fs::path* stored = attributed ? &entryPath : nullptr;
    FindData data;
    data.name = name;
    data.attributes = AttributesOf(stored, stx.stx_mode);
    // Folders report size 0.
    data.size = S_ISDIR(stx.stx_mode) ? 0 : stx.stx_size;
    data.times = TimesOf(stx, stored);
    found.push_back(std::move(data));
  }
  // An empty result, whether the folder is empty or nothing matched, sets ERROR_FILE_NOT_FOUND,
  // while a folder that cannot be opened gives ERROR_PATH_NOT_FOUND above.
  if (found.empty()) SetLastError(ERROR_FILE_NOT_FOUND);
  return found;
}

// --- Disk space ------------------------------------------------------------------------------

std::optional<DiskSpace> GetDiskFreeSpace(std::string_view path) {
  const auto hostPath = HostPathOrError(path);
  if (!hostPath) return std::nullopt;
  struct statvfs vfs {};
  if (::statvfs(hostPath->c_str(), &vfs) != 0) {
    SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
    return std::nullopt;
  }
  // Block counts are in units of f_frsize, and f_bsize stands in when that is 0. For example, 1000
  // available blocks of 4096 bytes give 4'096'000 bytes.
  const std::uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  // f_bavail counts only blocks that unprivileged users may use, while f_bfree counts all free
  // blocks, so the first value can be lower than the third.
  return DiskSpace{vfs.f_bavail * unit, vfs.f_blocks * unit, vfs.f_bfree * unit};
}

// --- Whole-file helpers ----------------------------------------------------------------------

std::optional<std::string> ReadWholeFile(std::string_view path) {
  const auto hostPath = HostPathOrError(path);
  if (!hostPath) return std::nullopt;
  return ReadWholeHostFile(hostPath->string());
}

std::optional<std::string> ReadWholeHostFile(const std::string& hostPath) {
  auto file = File::OpenHost(hostPath, File::Mode::Read);
  if (!file) return std::nullopt;
  std::string content;
  char buffer[64 * 1024];
  for (;;) {
    const std::int64_t got = file->Read(buffer, sizeof buffer);
    // On a read error, whatever was already read is dropped.
    if (got < 0) return std::nullopt;
    if (got == 0) return content;
    content.append(buffer, static_cast<std::size_t>(got));
  }
}

BOOL ReplaceFileContent(std::string_view path, std::string_view content) {
  const auto hostPath = HostPathOrError(path);
  if (!hostPath) return FALSE;
  // Only this entry point refuses a read-only file; ReplaceHostFileContent, which
  // FileLock::ReplaceContent also calls, does no such check.
  if (IsReadOnlyFile(*hostPath)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return ReplaceHostFileContent(hostPath->string(), content);
}

BOOL ReplaceHostFileContent(const std::string& hostPath, std::string_view content) {
  auto replacement = FileReplacement::BeginHost(hostPath);
  // Write is tried only when BeginHost succeeded, and Commit only after all content was written.
  // On either failure, the replacement's destructor removes the temporary file.
  return replacement && replacement->Write(content) ? replacement->Commit() : FALSE;
}

// --- Replacing a file by a stream -------------------------------------------------------------

std::optional<FileReplacement> FileReplacement::Begin(std::string_view path) {
  const auto hostPath = HostPathOrError(path);
  if (!hostPath) return std::nullopt;
  auto replacement = BeginHost(hostPath->string());
  // Only a replacement begun from a path in the caller's form refuses a read-only target at
  // commit; BeginHost leaves that to its own caller.
  if (replacement) replacement->refuseReadOnly_ = true;
  return replacement;
}

std::optional<FileReplacement> FileReplacement::BeginHost(const std::string& hostPath) {
  // The temporary file sits beside the target on the same file system, so the final rename never
  // crosses devices. mkostemp replaces the six X characters with a unique suffix and creates the
  // file exclusively with mode 0600.
  std::string pattern = hostPath + ".tmp-XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    // Errors are reported for the target path, so a missing folder gives ERROR_PATH_NOT_FOUND.
    SetErrorFor(hostPath, errno);
    return std::nullopt;
  }
  return FileReplacement(fd, std::move(pattern), hostPath);
}

FileReplacement::FileReplacement(int fd, std::string temporaryPath, std::string targetPath) noexcept
    : fd_(fd), temporaryPath_(std::move(temporaryPath)), targetPath_(std::move(targetPath)) {}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : fd_(other.fd_),
      temporaryPath_(std::move(other.temporaryPath_)),
      targetPath_(std::move(other.targetPath_)),
      refuseReadOnly_(other.refuseReadOnly_) {
  // The moved-from object owns nothing, so its destructor neither closes a descriptor nor unlinks
  // a file.
  other.fd_ = -1;
  other.temporaryPath_.clear();
}

FileReplacement::~FileReplacement() {
  // Until Commit clears temporaryPath_, destruction removes the temporary file, so an abandoned
  // replacement leaves nothing behind.
  if (fd_ >= 0) ::close(fd_);
  if (!temporaryPath_.empty()) ::unlink(temporaryPath_.c_str());
}

bool FileReplacement::Write(const void* data, std::size_t size) {
  // A descriptor that is already closed, after Commit or a move, is reported as
  // ERROR_INVALID_HANDLE.
  if (fd_ < 0 || !WriteAll(fd_, static_cast<const char*>(data), size)) {
    SetLastError(fd_ < 0 ? ERROR_INVALID_HANDLE : ErrorFromErrno(errno));
    return false;
  }
  return true;
}

BOOL FileReplacement::Commit(const CommitOptions& options) {
  if (fd_ < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  bool ready = true;
  // With an explicit mode or attributes, the file gets them as given, with mode 0644 when only
  // attributes are set. Otherwise it takes the existing target's owner and mode.
  if (options.mode || options.attributes) {
    mode_t mode = options.mode.value_or(0644);
    if (options.attributes && (*options.attributes & FILE_ATTRIBUTE_READONLY)) {
      // READONLY removes every write bit from the chosen mode.
      mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    }
    ready = ::fchmod(fd_, mode) == 0;
    // A new file has no stored attributes yet: only flags to keep cost a call.
    const DWORD stored = options.attributes.value_or(0) & kXattrAttributes;
    if (ready && stored != 0) {
      const std::string value = std::to_string(stored);
      if (::fsetxattr(fd_, kAttributesXattr, value.data(), value.size(), 0) != 0 && errno != ENOTSUP) {
        ready = false;
      } else {
        MarkFolderOf(fs::path(targetPath_));
      }
    }
  } else {
    struct stat current {};
    const bool exists = ::stat(targetPath_.c_str(), &current) == 0;
    // The owner stays too when a privileged process rewrites a user's file; where it cannot, the
    // file simply becomes the writer's.
    if (exists && ::fchown(fd_, current.st_uid, current.st_gid) != 0) errno = 0;
    // A new target gets 0644 in place of the 0600 that mkostemp created the file with.
    ready = ::fchmod(fd_, exists ? (current.st_mode & 07777) : 0644) == 0;
  }
  if (ready && options.times) ready = ::futimens(fd_, options.times->data()) == 0;
  if (ready && options.sync) ready = ::fsync(fd_) == 0;
  // errno is captured before close, which may change it. The descriptor is closed before the
  // rename whether or not the steps succeeded.
  const int error = errno;
  ::close(fd_);
  fd_ = -1;
  if (!ready) {
    SetLastError(ErrorFromErrno(error));
    return FALSE;
  }
  if (!PlaceFile(options.overwrite)) return FALSE;
  // Cleared only after placement, so a failed rename still lets the destructor delete the
  // temporary file.
  temporaryPath_.clear();
  // A failed folder sync is not reported, since the rename has already taken place.
  if (options.sync) SyncFolder(fs::path(targetPath_).parent_path());
  return TRUE;
}

bool FileReplacement::PlaceFile(bool overwrite) {
  const auto rename = [this](unsigned flags) {
    return ::renameat2(AT_FDCWD, temporaryPath_.c_str(), AT_FDCWD, targetPath_.c_str(), flags) == 0;
  };
  bool placed = false;
  // An extra rename is needed only when a file is already at the target, and the read-only check
  // runs between the two renames.
  if (overwrite && refuseReadOnly_) {
    // Placed without replacing first: only a file in the way needs the read-only look.
    placed = rename(RENAME_NOREPLACE);
    if (!placed && errno == EEXIST) {
      if (IsReadOnlyFile(targetPath_)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
      }
      placed = rename(0);
    }
  } else {
    placed = rename(overwrite ? 0 : RENAME_NOREPLACE);
  }
  if (placed) return true;
  // EEXIST comes only from a RENAME_NOREPLACE rename, that is, a target that exists when no
  // overwrite is allowed.
  if (errno == EEXIST) {
    SetLastError(ERROR_FILE_EXISTS);
  } else {
    SetErrorFor(targetPath_, errno);
  }
  return false;
}

BOOL SyncFileSystemOf(std::string_view path) {
  const auto hostPath = HostPathOrError(path);
  if (!hostPath) return FALSE;
  const int fd = ::open(hostPath->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetErrorFor(*hostPath, errno);
    return FALSE;
  }
  // syncfs flushes the whole file system that holds the path, not just this file.
  const bool synced = ::syncfs(fd) == 0;
  const int error = errno;
  ::close(fd);
  if (!synced) SetLastError(ErrorFromErrno(error));
  return synced ? TRUE : FALSE;
}

// --- Open files ------------------------------------------------------------------------------

File::File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

File::~File() { Close(); }

std::optional<File> File::Open(std::string_view path, Mode mode) {
  const auto hostPath = HostPathOrError(path);
  if (!hostPath) return std::nullopt;
  return OpenHost(hostPath->string(), mode);
}

std::optional<File> File::OpenHost(const std::string& hostPath, Mode mode) {
  int flags = O_CLOEXEC;
  // The modes follow the Windows creation dispositions: CreateNew fails on an existing file,
  // CreateAlways truncates it, OpenAlways keeps it, and AppendAlways writes at its end.
  switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::ReadWrite: flags |= O_RDWR; break;
    case Mode::OpenAlways: flags |= O_RDWR | O_CREAT; break;
    case Mode::CreateAlways: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case Mode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    case Mode::AppendAlways: flags |= O_RDWR | O_CREAT | O_APPEND; break;
  }
  // Writing into a read-only file is refused even where the host would allow it (root).
  if (mode != Mode::Read && IsReadOnlyFile(hostPath)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return std::nullopt;
  }
  // 0644 applies only when the file is created, reduced by the umask.
  const int fd = ::open(hostPath.c_str(), flags, 0644);
  if (fd < 0) {
    const int error = errno;
    if (error == EEXIST) {
      SetLastError(ERROR_FILE_EXISTS);
    } else {
      SetErrorFor(hostPath, error);
    }
    return std::nullopt;
  }
  struct stat st {};
  // A read-only open of a folder succeeds on the host, so folders are refused here.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return std::nullopt;
  }
  return File(fd);
}

std::int64_t File::Read(void* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, size);
    // A short read is returned as it is, and 0 means end of file.
    if (got >= 0) return got;
    if (errno != EINTR) {
      SetLastErrorFromErrno();
      return -1;
    }
  }
}

bool File::Write(const void* data, std::size_t size) {
  if (!WriteAll(fd_, static_cast<const char*>(data), size)) {
    SetLastErrorFromErrno();
    return false;
  }
  return true;
}

bool File::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) {
  auto* out = static_cast<char*>(buffer);
  while (size > 0) {
    // pread leaves the file position unchanged, so ReadAt can be mixed with Read.
    const ssize_t got = ::pread(fd_, out, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    // Reaching end of file before all bytes were read fails with ERROR_HANDLE_EOF, and the bytes
    // already read stay in the buffer.
    if (got <= 0) {
      SetLastError(got < 0 ? ErrorFromErrno(errno) : ERROR_HANDLE_EOF);
      return false;
    }
    out += got;
    offset += static_cast<std::uint64_t>(got);
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

bool File::Seek(std::uint64_t position) {
  if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) {
    SetLastError(ERROR_SEEK);
    return false;
  }
  return true;
}

bool File::SeekToEnd() {
  if (::lseek(fd_, 0, SEEK_END) < 0) {
    SetLastError(ERROR_SEEK);
    return false;
  }
  return true;
}

std::optional<std::uint64_t> File::Position() const {
  const off_t position = ::lseek(fd_, 0, SEEK_CUR);
  if (position < 0) {
    SetLastError(ERROR_SEEK);
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(position);
}

std::optional<std::uint64_t> File::Size() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    SetLastErrorFromErrno();
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(st.st_size);
}

bool File::Truncate(std::uint64_t size) {
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    SetLastErrorFromErrno();
    return false;
  }
  return true;
}

bool File::Sync() {
  if (::fsync(fd_) != 0) {
    SetLastErrorFromErrno();
    return false;
  }
  return true;
}

void File::Close() noexcept {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace host
