/*
 * Gives each test its own folder under the system temporary directory, removed with its contents
 * at destruction. TempPrefix builds on one to point VELIRO_PREFIX at a fresh prefix with a drive_c
 * folder, reloading the host drive table on entry and on exit so path mapping follows the
 * variable.
 */
#include "support/temp_folder.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "platform/files.h"
#include "platform/paths.h"

namespace veliro::test {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "veliro-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in the buffer itself, so path_ is taken from it only after it
  // succeeds.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // Errors are collected here and dropped, so the destructor never throws.
  std::error_code ignored;
  // Read-only folders would stop the removal; give everything back its write permission first.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::Write(std::string_view relative, std::string_view content) const {
  const auto file = path_ / std::filesystem::path(relative);
  std::filesystem::create_directories(file.parent_path());
  WriteHost(file, content);
  return file;
}

void TempFolder::WriteHost(const std::filesystem::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

TempPrefix::TempPrefix() {
  if (const char* old = std::getenv("VELIRO_PREFIX")) {
    previous_ = old;
    hadPrevious_ = true;
  }
  // folder_ is constructed before this body runs, so its path already exists.
  std::filesystem::create_directories(folder_.path() / "drive_c");
  ::setenv("VELIRO_PREFIX", folder_.path().c_str(), 1);
  host::DriveTable::Instance().Reload();
}

TempPrefix::~TempPrefix() {
  if (hadPrevious_) {
    ::setenv("VELIRO_PREFIX", previous_.c_str(), 1);
  } else {
    ::unsetenv("VELIRO_PREFIX");
  }
  // folder_ is destroyed after this body, so the prefix folder is removed only once the variable
  // and the drive table no longer point at it.
  host::DriveTable::Instance().Reload();
}

std::filesystem::path TempPrefix::Host(std::string_view windowsPath) const {
  // An empty path stands for a Windows path that the drive table cannot map.
  return host::ToHostPath(windowsPath).value_or(std::filesystem::path());
}

std::string ReadHostFile(const std::filesystem::path& path) {
  return host::ReadWholeHostFile(path.string()).value_or(std::string());
}

}  // namespace veliro::test
