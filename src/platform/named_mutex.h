#pragma once
// A named mutex as the launcher uses one: a marker that says "a launcher runs", visible to every
// process of the user. Each handle holds a shared `flock` on a lock file in the user's runtime
// folder, so the mutex exists while any handle is open and the kernel lets go of it when a holder
// dies, however it dies. Creating and opening take a short exclusive guard lock, so two launchers
// that start at the same moment cannot both believe they came first.
//
// The launcher never waits on its mutex, so ownership (WaitForSingleObject, ReleaseMutex) is not
// modelled: a handle is a holder, nothing more.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace host {

class NamedMutex {
 public:
  NamedMutex() = default;
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;
  NamedMutex(NamedMutex&& other) noexcept;
  NamedMutex& operator=(NamedMutex&& other) noexcept;
  ~NamedMutex();

  // CreateMutex: creates the mutex or opens the existing one, and holds it for the life of the
  // handle. The last error is ERROR_ALREADY_EXISTS when a handle (of any process) already held it,
  // else ERROR_SUCCESS. nullopt (last error set) when the lock file cannot be made.
  static std::optional<NamedMutex> Create(std::string_view name);

  // OpenMutex: a handle only when the mutex exists; nullopt with ERROR_FILE_NOT_FOUND otherwise.
  static std::optional<NamedMutex> OpenExisting(std::string_view name);

  bool IsOpen() const noexcept { return fd_ >= 0; }
  // True when Create found the mutex held already (always true after OpenExisting).
  bool AlreadyExisted() const noexcept { return alreadyExisted_; }
  void Close() noexcept;

 private:
  NamedMutex(int fd, bool alreadyExisted) noexcept : fd_(fd), alreadyExisted_(alreadyExisted) {}
  int fd_ = -1;
  bool alreadyExisted_ = false;
};

// The user's runtime folder for lock files: $XDG_RUNTIME_DIR/veliro, else /tmp/veliro-<uid>;
// created with mode 0700 when missing. A folder that exists but belongs to another user (or is
// a link) is refused with ERROR_ACCESS_DENIED. nullopt on failure.
std::optional<std::filesystem::path> RuntimeFolder();

}  // namespace host
