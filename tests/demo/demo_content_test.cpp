// The demo's content, read back with the launcher's own readers: a configuration that names the
// files that are there, packages that hold what the package list counts, an install script whose
// commands parse, and a patch list whose members are where its lines send the launcher.

#include "tools/demo/demo_content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/zip_archive.h"
#include "patch/command_file.h"
#include "patch/macro_table.h"
#include "patch/patch_command_parser.h"
#include "patch/patch_list.h"
#include "patch/un_gz.h"
#include "platform/byte_reader.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/pe_resources.h"
#include "support/temp_folder.h"
#include "tools/install_script_builder.h"

namespace veliro {
namespace {

namespace fs = std::filesystem;
// The demo server's base address; Served maps URLs under it back to files below root().
constexpr const char* kBase = "http://127.0.0.1:8765";

class DemoContentTest : public ::testing::Test {
 protected:
  // Every test starts from a freshly written demo tree on drive C: of a temporary prefix, with a
  // two-line shell script as the game. A failed write aborts the test and shows its error text.
  void SetUp() override {
    const fs::path game = work_.Write("game", "#!/bin/sh\necho demo\n");
    std::string error;
    ASSERT_TRUE(tools::WriteDemoContent({root(), kBase, game}, error)) << error;
  }

  fs::path root() const { return prefix_.driveC() / "www"; }
  std::string Windows(const fs::path& host) const { return host::ToWindowsPath(host); }
  // Reads one key through the launcher's INI reader with an empty default and a 2600-character
  // buffer, so an absent key gives an empty string.
  std::string Ini(const fs::path& file, const char* section, const char* key) const {
    return host::GetPrivateProfileString(section, key, "", 2600, Windows(file));
  }
  // The served file behind a URL of the demo server.
  fs::path Served(const std::string& url) const {
    EXPECT_TRUE(url.starts_with(kBase)) << url;
    std::string path = url.substr(std::string(kBase).size());
    for (char& c : path) {
      if (c == '\\') c = '/';
    }
    return root() / path.substr(1);
  }

  test::TempPrefix prefix_;
  test::TempFolder work_;
};

TEST_F(DemoContentTest, TheConfigurationNamesWhatTheServerHolds) {
  const fs::path config = root() / "config.ini";
  EXPECT_EQ(Ini(config, "Registry", "RegistryGameCode"), tools::kDemoGameCode);
  EXPECT_EQ(Ini(config, "Registry", "RegistryPath"), "Zantor\\Veliro");
  // The launcher reads "v3" for this game code where the configuration says "v2".
  EXPECT_TRUE(fs::is_regular_file(Served(Ini(config, "BaseUI", "UI_URL"))));
  std::string page = Ini(config, "BaseUI", "UI_URL");
  // Replaces the four characters of the first /v2/ segment with /v3/.
  page.replace(page.find("/v2/"), 4, "/v3/");
  EXPECT_TRUE(fs::is_regular_file(Served(page)));
  EXPECT_TRUE(fs::is_regular_file(Served(Ini(config, "Download", "DownloadURL"))));
  EXPECT_TRUE(fs::is_regular_file(Served(Ini(config, "Patch", "PatchInfo"))));
  // The server state of the demo's login: "<page base>/shutdown/<token>/<code><tail>/<r>/<flag>".
  EXPECT_TRUE(fs::is_regular_file(
      Served(std::string(kBase) + "/launcher/shutdown/demo-player/201103/index.html/1234567/O")));
  EXPECT_EQ(tools::DemoLaunchParameters(kBase),
            std::string("/i:\"demo-player\" /r:1234567 /O, 201103, ") + kBase + "/config.ini");
}

TEST_F(DemoContentTest, PackagesHoldWhatThePackageListCountsAndTheGameStaysAProgram) {
  const fs::path list = root() / "client" / "VELIRO.ini";
  // A Count of 2 matches the FILE_0 and FILE_1 keys the loop opens.
  ASSERT_EQ(Ini(list, "SETUP", "Count"), "2");
  long entries = 0;
  bool gameFound = false;
  for (const char* key : {"FILE_0", "FILE_1"}) {
    SCOPED_TRACE(key);
    CZipArchive archive;
    ASSERT_NO_THROW(archive.Open(Windows(root() / "client" / Ini(list, "SETUP", key))));
    for (std::uint16_t i = 0; i < archive.GetCount(); ++i) {
      CZipFileHeader header;
      ASSERT_TRUE(archive.GetFileInfo(header, i));
      // Only the game entry is extracted, and its owner execute bit must survive extraction so
      // that it stays a runnable program.
      if (!header.GetFileName().ends_with("VeliroDemo")) continue;
      gameFound = true;
      ASSERT_TRUE(archive.ExtractFile(i, "C:\\client"));
      const fs::perms mode = fs::status(prefix_.Host("C:\\client\\bin\\VeliroDemo")).permissions();
      EXPECT_NE(mode & fs::perms::owner_exec, fs::perms::none);
    }
    entries += archive.GetCount();
  }
  EXPECT_TRUE(gameFound);
  // The entries of both archives together must equal the GZip Count in the package list.
  EXPECT_EQ(std::to_string(entries), Ini(list, "GZip", "Count"));
}

TEST_F(DemoContentTest, TheInstallScriptRecordsTheClientWithCommandsThatParse) {
  const fs::path program = root() / "client" / Ini(root() / "client" / "VELIRO.ini", "SETUP", "Execute");
  auto resources = host::PeResources::Open(Windows(program));
  ASSERT_TRUE(resources);
  const auto script = resources->Find(tools::kInstallScriptType, tools::kInstallScriptId);
  ASSERT_TRUE(script);
  // Skips the script header, then reads records of a 32-bit id, a 32-bit length and that many
  // bytes, stopping when fewer than eight bytes remain for a record head.
  host::ByteReader reader(std::string_view(*script).substr(kInstallScriptHeaderBytes));
  MacroTable macros;
  macros.Add("InstallPath", "C:\\Zantor\\Veliro");
  std::vector<std::string> commands;
  std::string packageList;
  while (reader.remaining() >= 8) {
    const auto id = static_cast<std::int32_t>(reader.U32());
    const std::string text(reader.Bytes(reader.U32()));
    // Id 316 holds the package list name. Ids 400 to 499 are install commands, and each must parse
    // with InstallPath defined.
    if (id == 316) packageList = text;
    if (id >= 400 && id < 500) {
      commands.push_back(text);
      EXPECT_NE(CreateInstallCommand(text, macros), nullptr) << text;
    }
  }
  EXPECT_EQ(packageList + ".ini", "VELIRO.ini");
  // The launcher finds an installed client by these two values.
  const auto names = [&](const char* value) {
    return std::any_of(commands.begin(), commands.end(),
                       [&](const std::string& c) { return c.find(value) != std::string::npos; });
  };
  EXPECT_TRUE(names("Zantor/Veliro/InstallPath"));
  EXPECT_TRUE(names("Zantor/Veliro/Execute"));
}

TEST_F(DemoContentTest, ThePatchListSendsTheLauncherToMembersOfTheStatedSizes) {
  const fs::path list = root() / "patch" / "!patchlist.txt.gz";
  // The gzipped patch list is unpacked, then loaded with the InstallPath and InstallUrl macros, so
  // each file command resolves to a URL on the demo server.
  ASSERT_TRUE(UnGz(Windows(list), "C:\\patchlist.txt"));
  MacroTable macros;
  macros.Add("InstallPath", "C:\\Zantor\\Veliro");
  macros.Add("InstallUrl", std::string(kBase) + "/patch");
  CPatchList commands;
  std::uint64_t total = 0;
  ASSERT_TRUE(commands.Load("C:\\patchlist.txt", total, macros, false, tools::kDemoGameCode));
  std::size_t members = 0;
  for (const auto& command : commands) {
    if (command->GetType() != CMD_GZFILE) continue;
    ++members;
    const auto& file = static_cast<const CCommandFile&>(*command);
    // Each member is served at its URL plus .gz, and once unpacked its size must equal the size
    // its command states.
    const fs::path member = Served(file.Url() + ".gz");
    SCOPED_TRACE(member.string());
    ASSERT_TRUE(fs::is_regular_file(member));
    ASSERT_TRUE(UnGz(Windows(member), "C:\\member"));
    EXPECT_EQ(fs::file_size(prefix_.Host("C:\\member")), command->GetFileSize());
  }
  // Three gzip file commands are expected, and the summed total must be above zero.
  EXPECT_EQ(members, 3u);
  EXPECT_GT(total, 0u);
}

}  // namespace
}  // namespace veliro
