#include "patch_fixture.h"

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "base/launcher_folder.h"
#include "patch/vavezedudo_addon.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace veliro::test {

PatchFixture::PatchFixture() {
  host::CreateDirectories(installFolder_);
  // "config.ini" of an empty launcher folder names no game code: no add-on mode.
  host::CreateDirectories("C:\\Launcher");
  SetLauncherFolder("C:\\Launcher");
  macros_.Add("InstallPath", installFolder_);
  macros_.Add("InstallUrl", "http://127.0.0.1:9/patch");
}

PatchFixture::~PatchFixture() {
  g_VAVezedudoAddOn.Release();
}

std::string PatchFixture::InstallPath(std::string_view relative) const {
  return host::JoinWindowsPath(installFolder_, relative);
}

std::string PatchFixture::PlaceFile(std::string_view relative, std::string_view content,
                                    const SYSTEMTIME& lastWrite) {
  const std::string path = InstallPath(relative);
  host::CreateDirectories(host::WindowsParentFolder(path));
  EXPECT_TRUE(host::ReplaceFileContent(path, content)) << path;
  const auto time = FileTimeFromSystemTime(lastWrite);
  EXPECT_TRUE(time && host::SetFileTimes(path, nullptr, nullptr, &*time)) << path;
  return path;
}

std::string PatchFixture::ReadFile(std::string_view windowsPath) const {
  return host::ReadWholeFile(windowsPath).value_or("<missing>");
}

std::vector<std::string> PatchFixture::NamesIn(std::string_view windowsFolder) const {
  std::vector<std::string> names;
  for (const auto& entry : host::FindFiles(host::JoinWindowsPath(windowsFolder, "*"))) {
    names.push_back(entry.name);
  }
  std::sort(names.begin(), names.end());
  return names;
}


}  // namespace veliro::test
