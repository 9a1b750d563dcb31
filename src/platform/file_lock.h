#pragma once
// An exclusive lock on a file that is replaced, never rewritten in place: read-modify-write cycles of
// several processes on one file (INI files, the registry store) run one after another, and a reader
// that takes no lock always sees a complete old or new file.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace host {

class FileLock {
 public:
  // Locks `target` (a host path), creating it empty when it is missing, and waits for the lock as
  // long as another process holds it. Because every writer replaces the file by a rename, the lock is
  // taken on the file that the path names once the wait ends. nullopt with the last error set when
  // the file cannot be created or opened; a read-only file (no write permission bits, the
  // READONLY attribute) gives ERROR_ACCESS_DENIED.
  // A symbolic link is followed: the file it points to is locked and later replaced.
  static std::optional<FileLock> Acquire(const std::filesystem::path& link);

  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  ~FileLock();

  // The locked file's content; nullopt with the last error set when it cannot be read.
  std::optional<std::string> ReadContent() const;

  // Replaces the file atomically: the content goes to a temporary file beside it (same mode), is
  // synced and renamed over the target, and the folder is synced. Owner and mode are kept. A failure at any point leaves the
  // old file as it was. Releases the lock either way, since the locked file is no longer the one the
  // path names after a rename.
  bool ReplaceContent(std::string_view content);

 private:
  FileLock(int fd, std::filesystem::path target) noexcept : fd_(fd), target_(std::move(target)) {}
  void Release() noexcept;

  int fd_ = -1;
  std::filesystem::path target_;
};

}  // namespace host
