/*
 * Drives the configuration action's singleton against a scripted HTTP server. Each test scripts
 * the reply for the config URL the fixture points at, calls Run on a LAUNCHER_CONFIG, then checks
 * the filled record, the copy of config.ini stored beside the launcher, the error code and the
 * requests the server saw. The action is a singleton, so GetError reports only the latest Run. For
 * that reason, tests that run several times on one record call Clear and set szConfigURL again
 * before each run. Some game codes add downloads from the patch root URL of the served
 * configuration: launcherdata.xml for some codes and DVer.ini for another.
 */
#include "config/config_action.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/message_box.h"
#include "config/launcher_config.h"
#include "config_fixture.h"
#include "platform/registry.h"
#include "support/recording_face.h"

namespace veliro {
namespace {

using test::ConfigFixture;
using test::MakeIni;
using test::ScriptedReply;

class ConfigActionTest : public ConfigFixture {
 protected:
  // Every test starts with the config URL on the fault server's config path, so RunWith only has
  // to script that path's reply.
  ConfigActionTest() { config.szConfigURL = server.Url("/launcherdata/config.ini"); }

  // The configuration a content server sends, with the values a test cares about.
  std::string ServerConfig(const std::string& gameCode, const std::string& uiUrl = "http://ui.example/v2/main",
                           const std::string& serverType = "TRUE",
                           const std::string& downloadUrl = "http://dl.example/list.ini") const {
    // Builds a configuration with every key that Run reads. The patch root points back at the test
    // server, so extra downloads such as launcherdata.xml can be scripted or counted there.
    return MakeIni({
        {"BaseUI", {{"UI_URL", uiUrl}}},
        {"Registry",
         {{"RootCategory", "1"},
          {"RegistryPath", "Zantor\\Veliro"},
          {"RegistryInstallPath", "InstallPath"},
          {"RegistryExecutePath", "Execute"},
          {"RegistryGameCode", gameCode}}},
        {"Download", {{"DownloadPath", "C:\\Download"}, {"DownloadURL", downloadUrl}}},
        {"Install", {{"InstallPath", "C:\\Games\\Veliro"}}},
        {"Patch", {{"PatchDataRootURL", server.Url("/patch")}, {"PatchInfo", "patch.txt"}}},
        {"ETC", {{"Favorite", "C:\\Games\\fav.url"}, {"GameName", "Veliro"}, {"ServerType", serverType}}},
    });
  }

  // Scripts the body as the config path's reply, then runs the shared action on this fixture's
  // record.
  BOOL RunWith(const std::string& body) {
    server.Script("/launcherdata/config.ini", ScriptedReply::Ok(body));
    return action().Run(&config);
  }

  // CConfigAction is reached through GetInstance, so state such as the last error carries from one
  // Run to the next within a test.
  static CConfigAction& action() { return *CConfigAction::GetInstance(); }

  LAUNCHER_CONFIG config;
};

// Game code 201103 triggers no extra download: launcherdata.xml must never be requested. The
// stored config.ini must equal the served text byte for byte, which holds because MakeIni already
// writes CRLF line ends.
TEST_F(ConfigActionTest, FillsTheRecordAndKeepsConfigIniBesideTheLauncher) {
  ASSERT_EQ(RunWith(ServerConfig("201103")), TRUE);
  EXPECT_EQ(action().GetError(), 0);
  EXPECT_EQ(config.szUIURL, "http://ui.example/v2/main");
  EXPECT_EQ(config.nRootCategory, 1);
  EXPECT_EQ(config.szRegistryPath, "Zantor\\Veliro");
  EXPECT_EQ(config.szRegistryInstallPath, "InstallPath");
  EXPECT_EQ(config.szRegistryExecutePath, "Execute");
  EXPECT_EQ(config.szGameCode, "201103");
  EXPECT_EQ(config.szDownloadPath, "C:\\Download");
  EXPECT_EQ(config.szDownloadURL, "http://dl.example/list.ini");
  EXPECT_EQ(config.szInstallPath, "C:\\Games\\Veliro");
  EXPECT_EQ(config.szPatchDataRootURL, server.Url("/patch"));
  EXPECT_EQ(config.szPatchInfo, "patch.txt");
  EXPECT_EQ(config.szFavorite, "C:\\Games\\fav.url");
  EXPECT_EQ(config.szGameName, "Veliro");
  EXPECT_EQ(config.bServerType, TRUE);
  // The served configuration has no key for szExecutePath, so that field stays empty after Run.
  EXPECT_TRUE(config.szExecutePath.empty());

  EXPECT_EQ(test::ReadHostFile(LauncherFile("config.ini")), ServerConfig("201103"));
  EXPECT_TRUE(server.RequestsFor("/patch/launcherdata.xml").empty());
}

// A second launcher starting meanwhile reads "config.ini" while this one rewrites it: it must find
// the old or the new configuration whole, never no file.
TEST_F(ConfigActionTest, AReaderSeesConfigIniWholeWhileItIsRewritten) {
  // The two versions differ only in game code, and neither code adds a download, so the loop
  // exercises only the rewrite of config.ini.
  const std::array<std::string, 2> versions = {ServerConfig("201103"), ServerConfig("201113")};
  ASSERT_EQ(RunWith(versions[0]), TRUE);
  std::atomic<bool> rewriting{true};
  std::atomic<int> reads{0};
  std::atomic<int> missing{0};
  std::atomic<int> torn{0};
  // The reader counts a file it cannot open as missing, and text equal to neither version as torn.
  // Any count above zero means a rewrite exposed a gap or a partial file.
  std::thread reader([&] {
    while (rewriting) {
      std::ifstream in(LauncherFile("config.ini"), std::ios::binary);
      if (!in) {
        ++missing;
        continue;
      }
      const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      if (text != versions[0] && text != versions[1]) ++torn;
      ++reads;
    }
  });
  // run % 2 alternates the versions: run 1 writes versions[1], run 2 writes versions[0], and so
  // on, so the file changes on every run.
  for (int run = 1; run <= 30; ++run) EXPECT_EQ(RunWith(versions[run % 2]), TRUE);
  rewriting = false;
  reader.join();
  // A read count above zero shows that the reader overlapped the rewrites at least once.
  EXPECT_GT(reads, 0);
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(torn, 0);
}

TEST_F(ConfigActionTest, StoresLineEndsAsCrLfAndDropsWhatFollowsANul) {
  // The body uses bare LF ends and has a NUL before an ETC section. The expected file shows that
  // each LF became CRLF and that nothing from the NUL on was kept.
  const std::string body = std::string("[BaseUI]\nUI_URL=http://ui.example/x\n") + '\0' + "[ETC]\n";
  ASSERT_EQ(RunWith(body), TRUE);
  EXPECT_EQ(test::ReadHostFile(LauncherFile("config.ini")), "[BaseUI]\r\nUI_URL=http://ui.example/x\r\n");
}

// Only the exact upper-case string TRUE sets bServerType. Lower case, mixed case, 1 and an empty
// value all give FALSE.
TEST_F(ConfigActionTest, ServerTypeIsTrueOnlyForUpperCaseTrue) {
  for (const auto& [value, expected] : {std::pair<std::string, BOOL>{"TRUE", TRUE},
                                        {"true", FALSE}, {"True", FALSE}, {"1", FALSE}, {"", FALSE}}) {
    // The record is cleared on each pass so that a TRUE from an earlier row cannot carry into the
    // next, and the URL is set again after the clear.
    config.Clear();
    config.szConfigURL = server.Url("/launcherdata/config.ini");
    ASSERT_EQ(RunWith(ServerConfig("201103", "http://ui.example/", value)), TRUE);
    EXPECT_EQ(config.bServerType, expected) << "ServerType=" << value;
  }
}

TEST_F(ConfigActionTest, TheUserInterfaceLanguageAddsItsSuffixToThePageAddress) {
  struct Row {
    const char* locale;
    const char* uiUrl;
    const char* expected;
  };
  for (const Row& row : {
           // Both the traditional and the simplified Chinese locale map to ?lang=tw, Thai maps to
           // ?lang=th, and Korean or C adds nothing.
           Row{"zh_TW.UTF-8", "http://ui.example/main", "http://ui.example/main?lang=tw"},
           Row{"zh_CN.UTF-8", "http://ui.example/main", "http://ui.example/main?lang=tw"},
           Row{"th_TH.UTF-8", "http://ui.example/main", "http://ui.example/main?lang=th"},
           Row{"ko_KR.UTF-8", "http://ui.example/main", "http://ui.example/main"},
           Row{"C", "http://ui.example/main", "http://ui.example/main"},
           // An address with a query gets a second question mark, as the page server expects.
           Row{"zh_TW.UTF-8", "http://ui.example/main?x=1", "http://ui.example/main?x=1?lang=tw"},
       }) {
    // Each row declares its own ScopedEnvironment in the loop body, so its lifetime ends with that
    // row.
    test::ScopedEnvironment language;
    test::SetUserLanguage(language, row.locale);
    config.Clear();
    config.szConfigURL = server.Url("/launcherdata/config.ini");
    ASSERT_EQ(RunWith(ServerConfig("201103", row.uiUrl)), TRUE) << row.locale;
    EXPECT_EQ(config.szUIURL, row.expected) << row.locale;
  }
}

// Checks three failures in one test, each through GetError right after its Run.
TEST_F(ConfigActionTest, FailuresCarryTheirErrorCodes) {
  // No configuration URL at all.
  config.szConfigURL.Clear();
  EXPECT_EQ(action().Run(&config), FALSE);
  EXPECT_EQ(action().GetError(), ERROR_CONFIG_NO_URL);

  // An HTML page with status 200 is stored but has no UI_URL; neither has a Chinese user's copy,
  // whose language suffix must not make the missing page look configured.
  config.szConfigURL = server.Url("/launcherdata/config.ini");
  // A status 200 HTML page counts as fetched, so this failure comes only from the absent UI_URL
  // key.
  EXPECT_EQ(RunWith("<html><body>Maintenance</body></html>"), FALSE);
  EXPECT_EQ(action().GetError(), ERROR_CONFIG_NO_UI_URL);
  test::ScopedEnvironment language;
  test::SetUserLanguage(language, "zh_TW.UTF-8");
  EXPECT_EQ(RunWith(MakeIni({{"Registry", {{"RegistryGameCode", "201103"}}}})), FALSE);
  EXPECT_EQ(action().GetError(), ERROR_CONFIG_NO_UI_URL);
  // szUIURL stays empty: the ?lang=tw suffix is not appended to an absent address.
  EXPECT_TRUE(config.szUIURL.empty());
}

// Pointing the launcher folder at a folder that does not exist makes storing config.ini fail. Run
// then returns FALSE while GetError stays 0.
TEST_F(ConfigActionTest, AConfigurationThatCannotBeStoredFailsWithoutACode) {
  SetLauncherFolder("C:\\Missing\\Launcher");
  EXPECT_EQ(RunWith(ServerConfig("201103")), FALSE);
  EXPECT_EQ(action().GetError(), 0);
}

// Game code 401107 fetches launcherdata.xml. A directory at that file's path blocks the write,
// which shows exactly one message box titled error and fails the whole run.
TEST_F(ConfigActionTest, LauncherDataThatCannotBeStoredIsShownAndFailsTheConfiguration) {
  test::FaceInstaller face;
  server.Script("/patch/launcherdata.xml", ScriptedReply::Ok("<launcher/>"));
  // A folder where the file should be makes the write fail.
  std::filesystem::create_directories(LauncherFile("launcherdata.xml") / "x");
  EXPECT_EQ(RunWith(ServerConfig("401107")), FALSE);
  const auto shown = face->Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "error");
  EXPECT_EQ(shown[0].text, "file open is error(2)");
}

// A 404 on every attempt gives three requests and ERROR_CONFIG_FETCH. In the second half, two
// server errors followed by a good reply succeed on the third attempt.
TEST_F(ConfigActionTest, TheConfigurationIsFetchedThreeTimesBeforeItCountsAsMissing) {
  server.Script("/launcherdata/config.ini", ScriptedReply::Status(404));
  EXPECT_EQ(action().Run(&config), FALSE);
  EXPECT_EQ(action().GetError(), ERROR_CONFIG_FETCH);
  EXPECT_EQ(server.RequestsFor("/launcherdata/config.ini").size(), 3u);

  server.Script("/launcherdata/config.ini",
                {ScriptedReply::Status(503), ScriptedReply::Status(500),
                 ScriptedReply::Ok(ServerConfig("201103"))});
  EXPECT_EQ(action().Run(&config), TRUE);
}

// For each of the three codes, a served launcherdata.xml is stored with CRLF ends and Run
// succeeds, while a 404 for that file fails Run with ERROR_CONFIG_FLAVOUR_FETCH. The stored file
// is removed between the two halves of each pass.
TEST_F(ConfigActionTest, QelGameCodesFetchLauncherDataAndFailWithoutIt) {
  for (const char* gameCode : {"401107", "300146", "201107"}) {
    server.Script("/patch/launcherdata.xml", ScriptedReply::Ok("<launcher version=\"3\"/>\n"));
    ASSERT_EQ(RunWith(ServerConfig(gameCode)), TRUE) << gameCode;
    EXPECT_EQ(test::ReadHostFile(LauncherFile("launcherdata.xml")), "<launcher version=\"3\"/>\r\n");
    std::filesystem::remove(LauncherFile("launcherdata.xml"));

    server.Script("/patch/launcherdata.xml", ScriptedReply::Status(404));
    EXPECT_EQ(RunWith(ServerConfig(gameCode)), FALSE) << gameCode;
    EXPECT_EQ(action().GetError(), ERROR_CONFIG_FLAVOUR_FETCH) << gameCode;
  }
}

// Game code 201113 requests DVer.ini only for an INI download URL. With list.txt nothing is
// requested and no file appears; with the default list.ini exactly one request is made.
TEST_F(ConfigActionTest, SunKeldarFetchesDVerOnlyForAnIniDownloadUrlAndSucceedsWithoutIt) {
  server.Script("/patch/DVer.ini", ScriptedReply::Ok("[Version]\r\nClient=12\r\n"));
  ASSERT_EQ(RunWith(ServerConfig("201113", "http://ui.example/", "TRUE", "http://dl.example/list.txt")),
            TRUE);
  EXPECT_TRUE(server.RequestsFor("/patch/DVer.ini").empty());
  EXPECT_FALSE(std::filesystem::exists(LauncherFile("DVer.ini")));

  ASSERT_EQ(RunWith(ServerConfig("201113")), TRUE);
  EXPECT_EQ(server.RequestsFor("/patch/DVer.ini").size(), 1u);
  EXPECT_EQ(test::ReadHostFile(LauncherFile("DVer.ini")), "[Version]\r\nClient=12\r\n");

  // A server that refuses the file: the file goes, the configuration still stands.
  server.Script("/patch/DVer.ini", ScriptedReply::Status(404));
  // A refused DVer.ini still leaves Run returning TRUE, yet GetError reports
  // ERROR_CONFIG_FLAVOUR_FETCH and the copy stored by the earlier run is deleted.
  EXPECT_EQ(RunWith(ServerConfig("201113")), TRUE);
  EXPECT_EQ(action().GetError(), ERROR_CONFIG_FLAVOUR_FETCH);
  EXPECT_FALSE(std::filesystem::exists(LauncherFile("DVer.ini")));
}

// The UI address is 18 plus 3000 = 3018 characters and is cut to CONFIG_FIELD_CAPACITY - 1 UTF-16
// units. A second ETC section carries a 400-character GameName, and whichever section is read, the
// result must fit the short field less one.
TEST_F(ConfigActionTest, OverLongValuesAreCutToTheirFields) {
  const std::string longName(400, 'n');
  std::string body = ServerConfig("201103", "http://ui.example/" + std::string(3000, 'u'));
  body += MakeIni({{"ETC", {{"GameName", longName}}}});   // a second section of the same name
  ASSERT_EQ(RunWith(body), TRUE);
  EXPECT_EQ(host::Utf16Length(config.szUIURL), CONFIG_FIELD_CAPACITY - 1);
  EXPECT_LE(config.szGameName.str().size(), CONFIG_SHORT_FIELD_CAPACITY - 1);
}

}  // namespace
}  // namespace veliro
