// Binding the add-on module, and file updates that go through its store.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "base/launcher_folder.h"
#include "patch/command_gz_file.h"
#include "patch/vavezedudo_addon.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/last_error.h"
#include "platform/paths.h"
#include "patch_fixture.h"

namespace veliro {
namespace {

constexpr const char* kLauncherFolder = "C:\\Launcher";

// A launcher folder in the prefix with a copy of a built module, and a store of the test's own.
class AddOnTest : public test::PatchFixture {
 protected:
  AddOnTest() {
    ::setenv("VELIRO_SAMPLE_ADDON_STORE", store_.path().c_str(), 1);
    SetLauncherFolder(kLauncherFolder);
  }
  ~AddOnTest() override { ::unsetenv("VELIRO_SAMPLE_ADDON_STORE"); }

  void InstallModule(const char* buildFolder, const char* name) {
    std::filesystem::copy_file(std::filesystem::path(buildFolder) / "VAVezedudoVELIRO.dll",
                               prefix_.Host(host::JoinWindowsPath(kLauncherFolder, name)));
  }
  void SetConfiguredGameCode(std::string_view code) {
    ASSERT_TRUE(
        host::WritePrivateProfileString("Registry", "RegistryGameCode", code,
                                        host::JoinWindowsPath(kLauncherFolder, "config.ini")));
  }
  bool LoadAndInitialize() {
    return g_VAVezedudoAddOn.Load(kLauncherFolder, true) && g_VAVezedudoAddOn.CheckRunProcess() &&
           g_VAVezedudoAddOn.Initialize(installFolder_, "C:\\Launcher\\launcherdata.xml");
  }
  CCommandGZFile GzCommand(std::string_view relative, std::uint64_t size) const {
    return CCommandGZFile({InstallPath("Patch\\" + std::string(relative)), InstallPath(relative),
                           "http://127.0.0.1:9/" + std::string(relative)},
                          kListTime, size, 0, CMP_TNE, CMP_SNE);
  }

  static constexpr SYSTEMTIME kListTime{2014, 11, 0, 5, 10, 0, 0, 0};
  test::TempFolder store_;
};

TEST_F(AddOnTest, LoadsByTheServerTypeName) {
  InstallModule(VELIRO_SAMPLE_ADDON_FOLDER, "VAVezedudoQEL.dll");
  EXPECT_FALSE(g_VAVezedudoAddOn.Load(kLauncherFolder, true));
  EXPECT_EQ(host::GetLastError(), host::ERROR_MOD_NOT_FOUND);
  EXPECT_TRUE(g_VAVezedudoAddOn.Load(kLauncherFolder, false));
  EXPECT_TRUE(g_VAVezedudoAddOn.IsLoaded());
  g_VAVezedudoAddOn.Release();
  EXPECT_FALSE(g_VAVezedudoAddOn.IsLoaded());
}

TEST_F(AddOnTest, AModuleWithoutEveryExportIsRefused) {
  InstallModule(VELIRO_INCOMPLETE_ADDON_FOLDER, "VAVezedudoVELIRO.dll");
  EXPECT_FALSE(g_VAVezedudoAddOn.Load(kLauncherFolder, true));
  EXPECT_EQ(host::GetLastError(), host::ERROR_PROC_NOT_FOUND);
  EXPECT_FALSE(g_VAVezedudoAddOn.IsLoaded());
  EXPECT_FALSE(g_VAVezedudoAddOn.CheckRunProcess());
}

TEST_F(AddOnTest, RunningClientAndRefusedStore) {
  InstallModule(VELIRO_SAMPLE_ADDON_FOLDER, "VAVezedudoVELIRO.dll");
  store_.Write("client-running", "");
  EXPECT_TRUE(g_VAVezedudoAddOn.Load(kLauncherFolder, true));
  EXPECT_FALSE(g_VAVezedudoAddOn.CheckRunProcess());
  std::filesystem::remove(store_.path() / "client-running");
  EXPECT_TRUE(g_VAVezedudoAddOn.CheckRunProcess());
  store_.Write("refuse-initialize", "");
  EXPECT_FALSE(g_VAVezedudoAddOn.Initialize(installFolder_, "C:\\Launcher\\launcherdata.xml"));
}

TEST_F(AddOnTest, GzipUpdateGoesIntoTheStoreAndIsSeenThere) {
  InstallModule(VELIRO_SAMPLE_ADDON_FOLDER, "VAVezedudoVELIRO.dll");
  SetConfiguredGameCode("401107");
  ASSERT_TRUE(LoadAndInitialize());

  const std::string content = "new content from the patch server";
  auto command = GzCommand("data\\world.pak", content.size());
  EXPECT_EQ(command.NeedUpdate(), 1);  // not in the store yet

  // The download lands under "%InstallPath%\Patch\" for an add-on game code.
  const std::string compressed = InstallPath("Patch\\data\\world.pak.gz");
  host::CreateDirectories(InstallPath("Patch\\data"));
  ASSERT_TRUE(host::ReplaceFileContent(compressed, test::GzipMember(content)));
  EXPECT_EQ(command.InstallDownloaded(compressed, {}), 1);

  EXPECT_EQ(command.NeedUpdate(), 0);  // size and list time come back from the store
  EXPECT_EQ(test::ReadHostFile(store_.path() / "files" / "data" / "world.pak"), content);
  EXPECT_FALSE(
      host::PathExists(InstallPath("data\\world.pak")));  // the install folder is untouched
  EXPECT_TRUE(NamesIn(InstallPath("Patch\\data")).empty());
  const auto info = g_VAVezedudoAddOn.GetFileInfo(InstallPath("DATA\\World.pak"));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->size, content.size());
  EXPECT_EQ(SystemTimeFromFileTime(info->lastWrite),
            SystemTimeFromFileTime(*FileTimeFromSystemTime(kListTime)));
}

TEST_F(AddOnTest, ARefusedHandoverFailsAndCleansUp) {
  InstallModule(VELIRO_SAMPLE_ADDON_FOLDER, "VAVezedudoVELIRO.dll");
  SetConfiguredGameCode("300146");
  ASSERT_TRUE(LoadAndInitialize());
  // The sample store refuses names that would leave the install folder.
  CCommandGZFile command(
      {InstallPath("Patch\\x.bin"), "C:\\Elsewhere\\x.bin", "http://127.0.0.1:9/x"}, kListTime, 1,
      0, CMP_TNE, CMP_SNE);
  const std::string compressed = InstallPath("Patch\\x.bin.gz");
  host::CreateDirectories(InstallPath("Patch"));
  ASSERT_TRUE(host::ReplaceFileContent(compressed, test::GzipMember("x")));
  EXPECT_EQ(command.InstallDownloaded(compressed, {}), 0);
  EXPECT_TRUE(NamesIn(InstallPath("Patch")).empty());
}

TEST_F(AddOnTest, WithoutALoadedModuleTheFileSystemDecides) {
  SetConfiguredGameCode("401107");
  PlaceFile("a.bin", "1", kListTime);
  auto command = GzCommand("a.bin", 1);
  EXPECT_EQ(command.NeedUpdate(), 0);
  SetConfiguredGameCode("201103");
  InstallModule(VELIRO_SAMPLE_ADDON_FOLDER, "VAVezedudoVELIRO.dll");
  ASSERT_TRUE(LoadAndInitialize());
  EXPECT_EQ(command.NeedUpdate(), 0);  // a loaded module alone is not add-on mode
}

}  // namespace
}  // namespace veliro
