/*
 * Maps client paths below an install folder onto files kept in the store folder's "files"
 * subfolder, keying each by its lower-cased path relative to the install folder. Open must succeed
 * before any lookup: it records the trimmed install folder and the data folder, and Close or a
 * failed Open clears both so IsOpen turns false. Every accessor goes through DataPath, which
 * refuses paths outside the install folder, so one check guards all of Info, Replace*, Read and
 * Remove. Marker files in the store folder steer behaviour: one makes Open fail, the other answers
 * ClientRunning.
 */
#include "sample_store.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace veliro::sample {

namespace {

constexpr std::string_view kRunningMarker = "client-running";
constexpr std::string_view kRefuseMarker = "refuse-initialize";

// dladdr on this function's own address names the shared object that contains it; on failure the
// result is an empty path, so DefaultFolder falls back to the bare relative name.
std::filesystem::path ModuleFolder() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&ModuleFolder), &info) == 0 || !info.dli_fname) return {};
  return std::filesystem::path(info.dli_fname).parent_path();
}

}  // namespace

std::string SampleStore::DefaultFolder() {
  // An empty variable counts as unset and falls through to the module-relative folder.
  const char* configured = std::getenv("VELIRO_SAMPLE_ADDON_STORE");
  const std::filesystem::path folder =
      configured && *configured ? std::filesystem::path(configured)
                                : ModuleFolder() / "VAVezedudoStore";
  return host::ToWindowsPath(folder);
}

bool SampleStore::Open(std::string_view installFolder, std::string_view storeFolder) {
  // Closing first means a failed Open leaves the store closed instead of keeping the previous
  // folders.
  Close();
  if (installFolder.empty()) return false;
  // The refuse marker is checked before anything is created, so a refused Open leaves no "files"
  // folder behind.
  if (host::PathExists(host::JoinWindowsPath(storeFolder, kRefuseMarker))) return false;
  const std::string dataFolder = host::JoinWindowsPath(storeFolder, "files");
  if (!host::CreateDirectories(dataFolder)) return false;
  installFolder_ = installFolder;
  while (installFolder_.ends_with('\\')) installFolder_.pop_back();
  dataFolder_ = dataFolder;
  return true;
}

void SampleStore::Close() {
  installFolder_.clear();
  dataFolder_.clear();
}

bool SampleStore::ClientRunning(std::string_view storeFolder) const {
  return host::PathExists(host::JoinWindowsPath(storeFolder, kRunningMarker));
}

std::optional<std::string> SampleStore::DataPath(std::string_view path) const {
  // With install folder "C:\Game" (7 chars): "C:\Game\data\a.bin" passes and yields "data\a.bin";
  // "C:\Games\x" fails because index 7 is 's'; "C:\Game\" fails the length test (8 <= 8). The
  // prefix compares case-insensitively.
  if (!IsOpen() || path.size() <= installFolder_.size() + 1 ||
      !host::StartsWithIgnoreCase(path, installFolder_) || path[installFolder_.size()] != '\\') {
    return std::nullopt;
  }
  const std::string_view relative = path.substr(installFolder_.size() + 1);
  // The relative part must pass the host check before it is joined under the data folder.
  if (!host::IsSafeRelativePath(relative)) return std::nullopt;
  // Windows names compare without regard to case, so the store keys them in lower case.
  return host::JoinWindowsPath(dataFolder_, host::AsciiLower(relative));
}

std::optional<StoredFile> SampleStore::Info(std::string_view path) const {
  const auto dataPath = DataPath(path);
  if (!dataPath) return std::nullopt;
  const auto size = host::GetFileSize(*dataPath);
  const auto times = host::GetFileTimes(*dataPath);
  // A missing size or missing times both make the whole lookup fail.
  if (!size || !times) return std::nullopt;
  return StoredFile{*size, times->lastWrite};
}

bool SampleStore::ReplaceFromFile(std::string_view path, std::string_view sourcePath) {
  const auto dataPath = DataPath(path);
  // The source must answer GetFileSize before anything is touched in the store.
  if (!dataPath || !host::GetFileSize(sourcePath)) return false;
  // The result of creating the parent folders is not checked; a failure there surfaces as the copy
  // failing.
  host::CreateDirectories(host::WindowsParentFolder(*dataPath));
  // Clearing attributes first keeps a read-only earlier copy from blocking the overwrite.
  host::SetFileAttributes(*dataPath, host::FILE_ATTRIBUTE_NORMAL);
  // CopyFile keeps the source's last-write time, which is what the launcher asks about next.
  return host::CopyFile(sourcePath, *dataPath, false) != 0;
}

bool SampleStore::ReplaceFromMemory(std::string_view path, std::string_view content,
                                    FILETIME lastWrite) {
  const auto dataPath = DataPath(path);
  if (!dataPath) return false;
  host::CreateDirectories(host::WindowsParentFolder(*dataPath));
  // The time is set only after the content is written, and either failing makes the call return
  // false; the two null arguments leave the other file times alone.
  return host::ReplaceFileContent(*dataPath, content) &&
         host::SetFileTimes(*dataPath, nullptr, nullptr, &lastWrite);
}

std::optional<std::string> SampleStore::Read(std::string_view path) const {
  const auto dataPath = DataPath(path);
  if (!dataPath) return std::nullopt;
  return host::ReadWholeFile(*dataPath);
}

bool SampleStore::Remove(std::string_view path) {
  const auto dataPath = DataPath(path);
  // False both for a path outside the install folder and for a failed delete.
  return dataPath && host::DeleteFile(*dataPath);
}

}  // namespace veliro::sample
