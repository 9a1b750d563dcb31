// The patch route of the launcher program end to end: the headless launcher patches or checks an
// installed client against nginx on 127.0.0.1 serving content the tests generate.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/headless_face.h"
#include "base/message_table.h"
#include "patch/system_time.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "support/launcher_process.h"
#include "support/nginx_server.h"
#include "support/patch_content.h"
#include "support/temp_folder.h"

namespace veliro {
namespace {

using namespace std::chrono_literals;

// A package-route game code without add-on module, self-update or special ready state.
constexpr const char* kGameCode = "201103";
// The client's install folder in Windows form; the registry values written in SetUp point here.
constexpr const char* kInstall = "C:\\Zantor\\Veliro";
const std::string kOldTime = test::ListTime(2010, 1, 1, 0, 0, 0);
// The same moment as test::Time(2014, 11, 5, 9, 30, 0), written in the list's time format, so a
// retimed file can be compared with that SYSTEMTIME.
const std::string kNewTime = test::ListTime(2014, 11, 5, 9, 30, 0);

// Built-in text for an id, or an empty string when the id has none.
std::string Text(int id) { return std::string(BuiltInMessageText(id).value_or("")); }


class PatchRouteProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Machines without the web server program skip these tests rather than fail them.
    if (!test::NginxServer::Available()) {
      GTEST_SKIP() << test::NginxServer::kProgram << " is not installed";
    }
    ASSERT_TRUE(std::filesystem::exists(test::LauncherBinary())) << test::LauncherBinary();
    // The server serves site_'s folder, so files written there afterwards, such as config.ini and
    // the lists, are served without a restart.
    nginx_ = std::make_unique<test::NginxServer>(site_.path());
    site_.Write("page.html", "<html></html>");
    host::RegistryKey key;
    // The launcher finds the client through these values under the machine's software key: the
    // install folder and the program to run.
    ASSERT_EQ(host::RegistryKey::Create(host::RegistryRoot::LocalMachine, "SOFTWARE\\Zantor\\Veliro", key),
              host::ERROR_SUCCESS);
    key.SetValue("InstallPath", host::RegistryValue::String(kInstall));
    key.SetValue("Execute", host::RegistryValue::String(std::string(kInstall) + "\\game.exe"));
    PlaceClientFile("game.exe", "MZ game", test::Time(2010, 1, 1, 0, 0, 0));
  }

  // Serves the configuration with `listName` below "/patch" as the patch (and check) list.
  void ServeConfig(const std::string& listName) {
    // Puts the server's base URL, the game code and the list's URL into config.ini; Start() hands
    // the config's URL to the launcher.
    site_.Write("config.ini", test::PatchRouteConfigIni(nginx_->Url(""), kGameCode,
                                                        nginx_->Url("/patch/" + listName)));
  }

  // Lists and patch files written through this land in site_/patch, which the server offers below
  // /patch.
  test::PatchSite Patch() const { return test::PatchSite(site_.path() / "patch"); }

  std::string ClientPath(std::string_view relative) const {
    return std::string(kInstall) + "\\" + std::string(relative);
  }
  // Writes the content, then sets the creation, access and write times all to `time`, because the
  // list's entries are judged by size and time.
  void PlaceClientFile(std::string_view relative, std::string_view content, const SYSTEMTIME& time) {
    const std::string path = ClientPath(relative);
    host::CreateDirectories(host::WindowsParentFolder(path));
    ASSERT_TRUE(host::ReplaceFileContent(path, content));
    const FILETIME fileTime = *FileTimeFromSystemTime(time);
    ASSERT_TRUE(host::SetFileTimes(path, &fileTime, &fileTime, &fileTime));
  }
  std::string ClientFile(std::string_view relative) const {
    // A file that cannot be read gives "<missing>", so any comparison with expected content fails
    // visibly.
    return host::ReadWholeFile(ClientPath(relative)).value_or("<missing>");
  }
  SYSTEMTIME ClientTime(std::string_view relative) const {
    const auto times = host::GetFileTimes(ClientPath(relative));
    // A zeroed SYSTEMTIME stands for unreadable times and so differs from the dates the tests
    // expect.
    return times ? SystemTimeFromFileTime(times->lastWrite) : SYSTEMTIME{};
  }

  std::unique_ptr<test::LauncherProcess> Start() {
    // Runs the launcher headless, with launch parameters that end in the game code and the
    // config's URL. The environment points it at the test's own prefix and program folder, and
    // clears the locale variables so the host's language settings do not reach it.
    return std::make_unique<test::LauncherProcess>(
        std::vector<std::string>{"--headless",
                                 "--launch-params=/i:\"tok\" /r:1234567 /O, " + std::string(kGameCode) +
                                     ", " + nginx_->Url("/config.ini"),
                                 "--", "POD"},
        std::vector<std::pair<std::string, std::string>>{
            {"VELIRO_PREFIX", prefix_.prefix().string()},
            {"VELIRO_PROGRAM_DIR", programDir_.path().string()},
            {"VELIRO_SHELL_LOG", (programDir_.path() / "shell.log").string()},
            {"LANG", "C"}, {"LANGUAGE", ""}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}});
  }

  std::string Log() const {
    const std::string bytes = test::ReadHostFile(programDir_.path() / "VeliroOnlineLauncher.log");
    // The log is UTF-16LE text behind a two-byte byte order mark; a file shorter than that reads
    // as an empty string.
    return bytes.size() < 2 ? std::string()
                            : host::Utf16ToUtf8Lossy(host::Utf16LeBytesToString(bytes.substr(2)));
  }
  std::vector<std::string> TemporaryFolderNames() const {
    std::vector<std::string> names;
    // Everything the launcher leaves in the client's Temporary Folder; each test expects it to be
    // empty after a run.
    for (const auto& entry : host::FindFiles(ClientPath("Temporary Folder\\*.*"))) {
      names.push_back(entry.name);
    }
    return names;
  }

  test::TempPrefix prefix_;
  test::TempFolder programDir_;
  test::TempFolder site_;
  // Declared last, so it is destroyed first: the server stops before the folder it serves is
  // removed.
  std::unique_ptr<test::NginxServer> nginx_;
};

TEST_F(PatchRouteProgramTest, APatchWithWorkReplacesAddsDeletesRetimesAndReachesReady) {
  PlaceClientFile("data\\old.pak", "old content", test::Time(2010, 1, 1, 0, 0, 0));
  PlaceClientFile("data\\keep.pak", "kept", test::Time(2014, 11, 5, 9, 30, 0));
  PlaceClientFile("client.cfg", "config 10", test::Time(2010, 1, 1, 0, 0, 0));
  PlaceClientFile("gone.txt", "obsolete", test::Time(2010, 1, 1, 0, 0, 0));
  host::CreateDirectories(ClientPath("emptydir"));
  const test::PatchSite site = Patch();
  const std::string newPak(70000, 'n');
  // keep.pak already has the listed size (4 bytes for "kept") and time, so it is left alone.
  // client.cfg has its size (9 bytes for "config 10") but an old time, so only its time changes.
  // old.pak gets new content from its gzip member, extra.pak is added in a new folder, gone.txt is
  // deleted and emptydir is removed.
  const std::string list = site.Gz("data\\old.pak", newPak, kNewTime) +
                           site.Gz("data\\added\\extra.pak", "added content", kNewTime) +
                           test::FileLine("data\\keep.pak", 4, kNewTime) +
                           test::FileLine("client.cfg", 9, kNewTime) +
                           test::PathLine("del", "gone.txt") + test::PathLine("rmdir", "emptydir");
  site.WriteList("!list.txt.gz", list);
  ServeConfig("!list.txt.gz");

  auto launcher = Start();
  // DLG_READY in the output marks the end of the patch route; on a timeout, the output and the log
  // show where the run stopped.
  ASSERT_TRUE(launcher->WaitForOutput("State: DLG_READY", 30s)) << launcher->Output() << Log();

  EXPECT_EQ(ClientFile("data\\old.pak"), newPak);
  EXPECT_EQ(ClientFile("data\\added\\extra.pak"), "added content");
  EXPECT_EQ(ClientFile("data\\keep.pak"), "kept");
  EXPECT_EQ(ClientFile("client.cfg"), "config 10");
  for (const char* retimed : {"data\\old.pak", "data\\added\\extra.pak", "client.cfg"}) {
    SCOPED_TRACE(retimed);
    EXPECT_EQ(ClientTime(retimed), test::Time(2014, 11, 5, 9, 30, 0));
  }
  EXPECT_FALSE(host::PathExists(ClientPath("gone.txt")));
  EXPECT_FALSE(host::PathExists(ClientPath("emptydir")));
  // Nothing is left beside the files nor in the list's folder.
  EXPECT_FALSE(host::PathExists(ClientPath("data\\old.pak.gz")));
  EXPECT_TRUE(TemporaryFolderNames().empty());
  const std::string log = Log();
  for (const char* line : {"[CPatchDownload::Action]", "PatchDownload Action start.", "CDN File Add & Download",
                           "Download : " "C:\\Zantor\\Veliro\\data\\old.pak", "PatchDownload Action end."}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
  EXPECT_NE(launcher->Output().find("Progress: "), std::string::npos);
}

TEST_F(PatchRouteProgramTest, APatchWithNothingToDoShowsAFullBarAndReachesReady) {
  PlaceClientFile("data\\keep.pak", "kept", test::Time(2014, 11, 5, 9, 30, 0));
  const test::PatchSite site = Patch();
  site.WriteList("!list.txt.gz", test::FileLine("data\\keep.pak", 4, kNewTime));
  ServeConfig("!list.txt.gz");

  auto launcher = Start();
  ASSERT_TRUE(launcher->WaitForOutput("State: DLG_READY", 30s)) << launcher->Output() << Log();
  // Even with nothing to download, the progress still reaches 100%.
  EXPECT_NE(launcher->Output().find("100%"), std::string::npos) << launcher->Output();
  EXPECT_EQ(ClientFile("data\\keep.pak"), "kept");
  // Only the configuration, the page and the list were asked for.
  EXPECT_EQ(nginx_->AccessLog().find(".pak"), std::string::npos) << nginx_->AccessLog();
}

TEST_F(PatchRouteProgramTest, AnInterruptedFileCheckRunsAgainAndRepairsTheClient) {
  // What a launcher killed during a check leaves behind.
  test::TempFolder::WriteHost(programDir_.path() / "VAVezedudoStatus.ini",
                              "[Status]\r\nAction=FileCheck\r\nGameCode=201103\r\nStatus=1\r\nStep=2\r\n");
  PlaceClientFile("data\\broken.pak", "broken", test::Time(2014, 11, 5, 9, 30, 0));
  PlaceClientFile("data\\fine.pak", "fine", test::Time(2014, 11, 5, 9, 30, 0));
  const test::PatchSite site = Patch();
  const std::string repaired(5000, 'r');
  // The check list is plain text here: the gzip reading passes it through unchanged.
  site.WriteList("checklist.txt",
                 site.Gz("data\\broken.pak", repaired, kNewTime) +
                     site.Gz("data\\fine.pak", "fine", kNewTime),
                 false);
  ServeConfig("checklist.txt");

  auto launcher = Start();
  ASSERT_TRUE(launcher->WaitForOutput("State: DLG_READY", 30s)) << launcher->Output() << Log();
  // Text 143, in its console box form, tells the user that the interrupted check runs again.
  EXPECT_NE(launcher->Output().find(ConsoleBoxText(Text(143))), std::string::npos) << launcher->Output();
  EXPECT_EQ(ClientFile("data\\broken.pak"), repaired);
  EXPECT_EQ(ClientFile("data\\fine.pak"), "fine");
  // The status file of the interrupted check is removed once the new check finishes.
  EXPECT_FALSE(std::filesystem::exists(programDir_.path() / "VAVezedudoStatus.ini"));
  EXPECT_TRUE(TemporaryFolderNames().empty());
  const std::string log = Log();
  EXPECT_NE(log.find("FileCheck Action start."), std::string::npos);
  EXPECT_NE(log.find("FileCheck Action end."), std::string::npos);
}

TEST_F(PatchRouteProgramTest, ACorruptPatchMemberEndsWith602AndDamagesNoGoodFile) {
  const std::string goodPak(30000, 'g');
  const std::string newPak(30000, 'N');
  std::string badCrc = test::GzipMember(newPak);
  // A gzip member ends in an 8-byte trailer: a 4-byte CRC-32, then a 4-byte size. size - 6 is the
  // third byte of the CRC, so the data still inflates but fails the check.
  badCrc[badCrc.size() - 6] ^= 0x5A;   // inside the CRC-32 of the trailer
  std::string cutInHalf = test::GzipMember(newPak);
  cutInHalf.resize(cutInHalf.size() / 2);
  struct Case {
    const char* name;
    std::string member;
  };
  for (const Case& row : {Case{"bad CRC", badCrc}, Case{"cut in half", cutInHalf}}) {
    SCOPED_TRACE(row.name);
    // Both files are placed again in each round, because the previous round already patched
    // first.pak.
    PlaceClientFile("data\\good.pak", goodPak, test::Time(2010, 1, 1, 0, 0, 0));
    PlaceClientFile("data\\first.pak", "first old", test::Time(2010, 1, 1, 0, 0, 0));
    const test::PatchSite site = Patch();
    site.WriteList("!list.txt.gz", site.Gz("data\\first.pak", "first new", kNewTime) +
                                       site.GzWithMember("data\\good.pak", newPak, row.member, kNewTime));
    ServeConfig("!list.txt.gz");

    auto launcher = Start();
    // The launcher exits with a non-zero code instead of reaching DLG_READY.
    EXPECT_NE(launcher->Wait(60s), 0);
    EXPECT_NE(launcher->Output().find("(602)"), std::string::npos) << launcher->Output() << Log();
    EXPECT_NE(launcher->Output().find("File: good.pak"), std::string::npos) << launcher->Output();
    // The file before it was patched, the damaged one is untouched and no half-written file exists.
    EXPECT_EQ(ClientFile("data\\first.pak"), "first new");
    EXPECT_EQ(ClientFile("data\\good.pak"), goodPak);
    EXPECT_EQ(ClientTime("data\\good.pak"), test::Time(2010, 1, 1, 0, 0, 0));
    for (const auto& entry : host::FindFiles(ClientPath("data\\*.*"))) {
      // Only the two client files and, at most, the downloaded member may remain in data; a
      // temporary or partly written file would show up here.
      EXPECT_TRUE(entry.name == "good.pak" || entry.name == "first.pak" || entry.name == "good.pak.gz")
          << entry.name;
    }
  }
}

}  // namespace
}  // namespace veliro
