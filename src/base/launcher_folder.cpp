/*
 * Resolves the launcher's folder as a Windows path: an override set through SetLauncherFolder
 * wins, otherwise the folder of the running executable read from /proc/self/exe, or the current
 * directory when that link cannot be read.
 */
#include "base/launcher_folder.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/paths.h"

namespace veliro {
namespace {

struct FolderOverride {
  std::mutex mutex;
  std::string folder;
};

FolderOverride& Override() {
  static FolderOverride instance;
  return instance;
}

std::string ProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return host::ToWindowsPath(std::filesystem::current_path(error));
  return host::ToWindowsPath(program.parent_path());
}

}  // namespace

std::string LauncherFolder() {
  {
    std::lock_guard lock(Override().mutex);
    // An empty override counts as unset, so SetLauncherFolder("") returns to the executable's
    // folder.
    if (!Override().folder.empty()) return Override().folder;
  }
  return ProgramFolder();
}

void SetLauncherFolder(std::string_view windowsFolder) {
  std::lock_guard lock(Override().mutex);
  Override().folder.assign(windowsFolder);
}

std::string LauncherFilePath(std::string_view fileName) {
  return host::JoinWindowsPath(LauncherFolder(), fileName);
}

}  // namespace veliro
