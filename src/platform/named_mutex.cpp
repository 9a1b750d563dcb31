#include "platform/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/last_error.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// Creates the folder with mode 0700, or checks that the existing one is a real folder of ours.
bool EnsurePrivateFolder(const fs::path& folder) {
  if (mkdir(folder.c_str(), 0700) == 0) return true;
  if (errno != EEXIST) {
    SetLastErrorFromErrno();
    return false;
  }
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0) {
    SetLastErrorFromErrno();
    return false;
  }
  // A shared /tmp lets anyone create our folder name first; a folder (or link) of another user
  // would let that user see and hold our locks.
  if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

// The lock file's name: the mutex name with every byte outside [A-Za-z0-9._-] written as %XX,
// so that distinct names ("a/b", "a_b", "Global\x") never share a file.
std::string FileNameFor(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string file = "mutex-";
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9') || byte == '.' || byte == '_' || byte == '-') {
      file.push_back(c);
    } else {
      file.push_back('%');
      file.push_back(kHex[byte >> 4]);
      file.push_back(kHex[byte & 0xF]);
    }
  }
  return file + ".lock";
}

int FlockRetrying(int fd, int operation) {
  int result = 0;
  do {
    result = flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result;
}

// Holds the guard lock of a mutex name: creating and opening are one step each for every process.
class Guard {
 public:
  explicit Guard(const fs::path& file)
      : fd_(open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_ >= 0 && FlockRetrying(fd_, LOCK_EX) != 0) {
      close(fd_);
      fd_ = -1;
    }
    if (fd_ < 0) SetLastErrorFromErrno();
  }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;
  ~Guard() {
    if (fd_ >= 0) close(fd_);
  }
  bool Held() const noexcept { return fd_ >= 0; }

 private:
  int fd_;
};

enum class Mode { Create, OpenExisting };

std::optional<NamedMutex> Acquire(std::string_view name, Mode mode, NamedMutex (*make)(int, bool)) {
  const std::optional<fs::path> folder = RuntimeFolder();
  if (!folder) return std::nullopt;
  const fs::path file = *folder / FileNameFor(name);
  fs::path guardFile = file;
  guardFile += ".guard";

  const Guard guard(guardFile);
  if (!guard.Held()) return std::nullopt;

  const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    SetLastErrorFromErrno();
    return std::nullopt;
  }
  // Under the guard nobody else probes, so a refused exclusive lock means a holder exists.
  const bool held = FlockRetrying(fd, LOCK_EX | LOCK_NB) != 0;
  if (!held) FlockRetrying(fd, LOCK_UN);
  if (!held && mode == Mode::OpenExisting) {
    close(fd);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return std::nullopt;
  }
  if (FlockRetrying(fd, LOCK_SH) != 0) {
    SetLastErrorFromErrno();
    close(fd);
    return std::nullopt;
  }
  SetLastError(held ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return make(fd, held);
}

}  // namespace

std::optional<fs::path> RuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  fs::path folder;
  if (runtime != nullptr && *runtime == '/') {
    folder = fs::path(runtime) / "veliro";
  } else {
    folder = fs::path("/tmp") / ("veliro-" + std::to_string(geteuid()));
  }
  if (!EnsurePrivateFolder(folder)) return std::nullopt;
  return folder;
}

NamedMutex::NamedMutex(NamedMutex&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), alreadyExisted_(other.alreadyExisted_) {}

NamedMutex& NamedMutex::operator=(NamedMutex&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    alreadyExisted_ = other.alreadyExisted_;
  }
  return *this;
}

NamedMutex::~NamedMutex() { Close(); }

void NamedMutex::Close() noexcept {
  // The lock file stays: removing it could split later holders between two files of one name.
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

std::optional<NamedMutex> NamedMutex::Create(std::string_view name) {
  return Acquire(name, Mode::Create, [](int fd, bool existed) { return NamedMutex(fd, existed); });
}

std::optional<NamedMutex> NamedMutex::OpenExisting(std::string_view name) {
  return Acquire(name, Mode::OpenExisting,
                 [](int fd, bool existed) { return NamedMutex(fd, existed); });
}

}  // namespace host
