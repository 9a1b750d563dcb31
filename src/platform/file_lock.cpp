#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/files.h"
#include "platform/last_error.h"

namespace host {
namespace {

// A descriptor closed by its destructor, for the steps of taking the lock that can fail half-way.
class Descriptor {
 public:
  explicit Descriptor(int fd) noexcept : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const noexcept { return fd_; }
  int release() noexcept { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

bool LockExclusive(int fd) {
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// True when the path still names the file open at `fd` (nobody renamed a new file over it while we
// waited for the lock).
bool StillNamesFile(const std::filesystem::path& path, int fd) {
  struct stat opened {};
  struct stat named {};
  if (::fstat(fd, &opened) != 0 || ::stat(path.c_str(), &named) != 0) return false;
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

bool IsReadOnly(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

std::optional<FileLock> FileLock::Acquire(const std::filesystem::path& link) {
  // A file reached through a symbolic link is replaced where it lives; the link stays a link.
  std::error_code error;
  auto target = std::filesystem::canonical(link, error);
  if (error) target = link;
  for (;;) {
    Descriptor fd(::open(target.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (fd.get() < 0) {
      SetLastErrorFromErrno();
      return std::nullopt;
    }
    if (!LockExclusive(fd.get())) {
      SetLastErrorFromErrno();
      return std::nullopt;
    }
    if (!StillNamesFile(target, fd.get())) continue;  // replaced while we waited: lock the new one
    if (IsReadOnly(fd.get())) {
      // Refused like the read-only attribute on Windows, also when the process may write anyway.
      SetLastError(ERROR_ACCESS_DENIED);
      return std::nullopt;
    }
    return FileLock(fd.release(), target);
  }
}

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), target_(std::move(other.target_)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    target_ = std::move(other.target_);
  }
  return *this;
}

FileLock::~FileLock() { Release(); }

void FileLock::Release() noexcept {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor drops the flock
  fd_ = -1;
}

std::optional<std::string> FileLock::ReadContent() const {
  std::string content;
  char buffer[16384];
  off_t offset = 0;
  for (;;) {
    const ssize_t got = ::pread(fd_, buffer, sizeof buffer, offset);
    if (got < 0) {
      if (errno == EINTR) continue;
      SetLastErrorFromErrno();
      return std::nullopt;
    }
    if (got == 0) return content;
    content.append(buffer, static_cast<std::size_t>(got));
    offset += got;
  }
}

bool FileLock::ReplaceContent(std::string_view content) {
  const bool replaced = ReplaceHostFileContent(target_.string(), content);
  Release();
  return replaced;
}

}  // namespace host
