/*
 * Loads shared libraries by a Windows path and records the host path each one came from. Load
 * tries the paths from Candidates in order, opens the first regular file with dlopen and hands the
 * handle to a move-only Module. Free, the destructor and move assignment close the handle with
 * dlclose, and a moved-from Module holds none. Load and failing Symbol calls set the thread's last
 * error.
 */
#include "platform/module.h"

#include <dlfcn.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/last_error.h"
#include "platform/paths.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// Where LoadLibrary looks for `windowsPath`: the path itself, and for a bare name also the
// launcher program's folder.
std::vector<fs::path> Candidates(std::string_view windowsPath) {
  std::vector<fs::path> candidates;
  if (std::optional<fs::path> host = ToHostPath(windowsPath)) candidates.push_back(*host);
  // Only a name with no "\", "/" or ":" also gets the program's own folder, so "x.dll" gets two
  // candidates and "sub\x.dll" gets one.
  if (windowsPath.find_first_of("\\/:") == std::string_view::npos) {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error) candidates.push_back(self.parent_path() / std::string(windowsPath));
  }
  return candidates;
}

}  // namespace

Module::Module(Module&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), hostPath_(std::move(other.hostPath_)) {}

Module& Module::operator=(Module&& other) noexcept {
  if (this != &other) {
    Free();
    handle_ = std::exchange(other.handle_, nullptr);
    hostPath_ = std::move(other.hostPath_);
  }
  return *this;
}

Module::~Module() { Free(); }

std::optional<Module> Module::Load(std::string_view windowsPath) {
  for (const fs::path& candidate : Candidates(windowsPath)) {
    std::error_code error;
    // The first regular file decides the result: if dlopen refuses it, Load fails without trying a
    // later candidate.
    if (!fs::is_regular_file(candidate, error)) continue;
    // Always a path with a folder, so the loader never searches its own folders instead.
    const fs::path absolute = fs::absolute(candidate, error);
    void* handle = dlopen((error ? candidate : absolute).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      SetLastError(ERROR_BAD_EXE_FORMAT);
      return std::nullopt;
    }
    Module module;
    module.handle_ = handle;
    module.hostPath_ = error ? candidate : absolute;
    SetLastError(ERROR_SUCCESS);
    return module;
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return std::nullopt;
}

void* Module::Symbol(std::string_view name) const {
  if (handle_ == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Clears any earlier loader error before the lookup.
  dlerror();
  void* address = dlsym(handle_, std::string(name).c_str());
  if (address == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return address;
}

void Module::Free() noexcept {
  if (handle_ != nullptr) dlclose(handle_);
  handle_ = nullptr;
  hostPath_.clear();
}

}  // namespace host
