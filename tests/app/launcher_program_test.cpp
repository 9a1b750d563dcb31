// The launcher program end to end: the built executable in headless mode against the in-process
// HTTP server, in a prefix and a program folder of its own.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/headless_face.h"
#include "base/message_table.h"
#include "platform/last_error.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "launcher_config_fixture.h"
#include "support/http_fault_server.h"
#include "support/launcher_process.h"
#include "support/temp_folder.h"

namespace veliro {
namespace {

using test::LauncherBinary;
using test::LauncherProcess;

using namespace std::chrono_literals;

// A message id with no built-in text gives an empty string, so the expectations built from it
// still run as plain searches.
std::string Text(int id) { return std::string(BuiltInMessageText(id).value_or("")); }

// Each test gets its own prefix, program folder, lock folder and HTTP server, all built fresh for
// that test, and every launcher started through Start points at these.
class LauncherProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test runs the built executable, so a missing build fails here with its path printed.
    ASSERT_TRUE(std::filesystem::exists(test::LauncherBinary())) << test::LauncherBinary();
  }

  // Makes the client look installed: the registry key names its folder and program, and a program
  // file exists at the prefix's drive C copy of that path.
  void InstallClient() {
    host::RegistryKey key;
    ASSERT_EQ(host::RegistryKey::Create(host::RegistryRoot::LocalMachine, "SOFTWARE\\Zantor\\Veliro", key),
              host::ERROR_SUCCESS);
    key.SetValue("InstallPath", host::RegistryValue::String("C:\\Veliro"));
    key.SetValue("Execute", host::RegistryValue::String("C:\\Veliro\\game.exe"));
    std::filesystem::create_directories(prefix_.driveC() / "Veliro");
    test::TempFolder::WriteHost(prefix_.driveC() / "Veliro" / "game.exe", "MZ");
  }

  // Everything after "--" is the portal's command line. For example, gameCode "300146" gives
  // --launch-params=/i:"tok" /r:1234567 /O, 300146, followed by the test server's config.ini
  // address.
  std::unique_ptr<test::LauncherProcess> Start(std::vector<std::string> commandLine = {"POD"},
                                         std::string gameCode = "401107") {
    std::vector<std::string> arguments{
        "--headless",
        "--launch-params=/i:\"tok\" /r:1234567 /O, " + gameCode + ", " + server_.Url("/config.ini"),
        "--"};
    arguments.insert(arguments.end(), commandLine.begin(), commandLine.end());
    // The locale is pinned to C and the other language variables are emptied, so the messages the
    // tests look for are the built-in texts. The shell log in the program folder records what the
    // launcher asked the desktop to open.
    return std::make_unique<test::LauncherProcess>(
        arguments, std::vector<std::pair<std::string, std::string>>{
                       {"VELIRO_PREFIX", prefix_.prefix().string()},
                       {"VELIRO_PROGRAM_DIR", programDir_.path().string()},
                       {"VELIRO_SHELL_LOG", (programDir_.path() / "shell.log").string()},
                       {"XDG_RUNTIME_DIR", runtimeDir_.path().string()},
                       {"LANG", "C"},
                       {"LANGUAGE", ""},
                       {"LC_ALL", ""},
                       {"LC_MESSAGES", ""}});
  }

  test::TempPrefix prefix_;
  test::TempFolder programDir_;
  test::TempFolder runtimeDir_;   // the launchers' lock files: shared by this test's launchers only
  // It records every request, so tests compare its request count to show that a launcher never
  // fetched its configuration.
  test::HttpFaultServer server_;
};

TEST_F(LauncherProgramTest, InstalledClientReachesThePatchStep) {
  test::ServeLauncherConfig(server_, "401107");
  InstallClient();
  auto launcher = Start();
  EXPECT_TRUE(launcher->WaitForOutput("State: DLG_PATCH")) << launcher->Output();
  // Game code "401107" patches through the add-on module, which this program folder lacks: the
  // patch job ends the run with 610.
  EXPECT_NE(launcher->Wait(), 0);
  EXPECT_NE(launcher->Output().find("(610)"), std::string::npos) << launcher->Output();
  // The Page line shows that the page address was read from the served configuration and resolved
  // against this test server.
  EXPECT_NE(launcher->Output().find("Page: " + server_.Url("/launcher/v2/main/index.html")),
            std::string::npos);
}

TEST_F(LauncherProgramTest, MissingClientWaitsForInstall) {
  test::ServeLauncherConfig(server_, "401107");
  auto launcher = Start();
  ASSERT_TRUE(launcher->WaitForOutput("State: DLG_NOINSTALL")) << launcher->Output();
  // The pause gives the launcher time to move on if it were going to. It must still be running and
  // must never have reached the download state.
  std::this_thread::sleep_for(1500ms);
  EXPECT_TRUE(launcher->IsRunning());
  EXPECT_EQ(launcher->Output().find("DLG_DOWNLOAD"), std::string::npos);
}

TEST_F(LauncherProgramTest, ASecondLauncherRefusesToStartWhileOneRuns) {
  test::ServeLauncherConfig(server_, "401107");
  auto first = Start();
  ASSERT_TRUE(first->WaitForOutput("State: DLG_NOINSTALL")) << first->Output();
  // The log must only be read after the first launcher has reached its dialog, so this snapshot
  // holds its whole start-up.
  const std::filesystem::path log = programDir_.path() / "VeliroOnlineLauncher.log";
  const std::string firstLog = test::ReadHostFile(log);
  const std::size_t configRequests = server_.Requests().size();
  // The refusal must not depend on the game code: each of these codes meets the same lock held by
  // the first launcher.
  for (const char* gameCode : {"401107", "300146", "201107", "201113", "201103", "201119"}) {
    SCOPED_TRACE(gameCode);
    auto second = Start({"POD"}, gameCode);
    EXPECT_NE(second->Wait(), 0);
    EXPECT_NE(second->Output().find("Message: " + Text(141) + "\n" + ConsoleBoxText(Text(228))),
              std::string::npos)
        << second->Output();
    // No State line appears, so a refused launcher stops before its dialog flow begins.
    EXPECT_EQ(second->Output().find("State: "), std::string::npos);
  }
  // The running launcher's log was neither truncated nor written to by the others, its
  // configuration was not fetched again, and it still runs.
  const std::string after = test::ReadHostFile(log);
  EXPECT_EQ(after.substr(0, firstLog.size()), firstLog);
  // The first two bytes are the UTF-16LE byte order mark and are skipped before decoding.
  const std::string text = host::Utf16ToUtf8Lossy(host::Utf16LeBytesToString(after.substr(2)));
  // When find and rfind agree, the start-up line appears at most once, so no second launcher
  // appended its own start.
  EXPECT_EQ(text.find("Launcher is started."), text.rfind("Launcher is started."));
  EXPECT_EQ(server_.Requests().size(), configRequests);
  EXPECT_TRUE(first->IsRunning());
  // Once it has gone, the next launcher starts.
  first.reset();
  auto next = Start();
  EXPECT_TRUE(next->WaitForOutput("State: DLG_NOINSTALL")) << next->Output();
}

TEST_F(LauncherProgramTest, ConfigurationWithoutPageShowsError305AndFails) {
  // The third argument leaves the page address out of the served configuration.
  test::ServeLauncherConfig(server_, "401107", false);
  auto launcher = Start();
  EXPECT_NE(launcher->Wait(), 0);
  EXPECT_NE(launcher->Output().find("(305)\n" + Text(181)), std::string::npos) << launcher->Output();
  // The console's last words: the code, its text without the box's line breaks, and the log.
  const std::string ending = "The launcher stopped with error 305:\n  " + Text(181).substr(1) +
                             "\nThe log is " +
                             (programDir_.path() / "VeliroOnlineLauncher.log").string() + "\n";
  EXPECT_TRUE(launcher->Output().ends_with(ending)) << launcher->Output();
}

// The launch parameters hold only "args" and a game code, with no token and no configuration
// address. The run ends with 303 and logs the validity message, and the server never sees a
// request.
TEST_F(LauncherProgramTest, InvalidParametersEndTheRunWithoutAConfiguration) {
  auto launcher = std::make_unique<test::LauncherProcess>(
      std::vector<std::string>{"--headless", "--launch-params=args, 401107", "--", "POD"},
      std::vector<std::pair<std::string, std::string>>{
          {"VELIRO_PREFIX", prefix_.prefix().string()},
          {"VELIRO_PROGRAM_DIR", programDir_.path().string()}});
  EXPECT_NE(launcher->Wait(), 0);
  EXPECT_NE(launcher->Output().find("(303)"), std::string::npos) << launcher->Output();
  const std::string bytes = test::ReadHostFile(programDir_.path() / "VeliroOnlineLauncher.log");
  // The byte order mark is skipped before decoding, as in the other log checks.
  const std::string log = host::Utf16ToUtf8Lossy(host::Utf16LeBytesToString(bytes.substr(2)));
  EXPECT_NE(log.find("[MSG]Validity parameter is not(2)."), std::string::npos);
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(LauncherProgramTest, StartWithoutMarkerOpensThePortalOnly) {
  // Lowercase "pod" counts as no marker, so the marker match is case-sensitive. The launcher only
  // asks the shell to open the portal, fetches nothing, and still ends with a non-zero code.
  auto launcher = Start({"pod"});
  EXPECT_NE(launcher->Wait(), 0);
  const std::string shellLog = test::ReadHostFile(programDir_.path() / "shell.log");
  EXPECT_NE(shellLog.find("open\thttp://veliro.zantor-games.example/main"), std::string::npos)
      << shellLog;
  EXPECT_TRUE(server_.Requests().empty());
  EXPECT_NE(launcher->Output().find("opened the portal page http://veliro.zantor-games.example/main"),
            std::string::npos)
      << launcher->Output();
}

TEST_F(LauncherProgramTest, StartWithoutMarkerSaysWhenNoBrowserOpenedThePortal) {
  // With the shell log emptied and PATH pointing at an empty folder, opening the portal fails. The
  // launcher must still name the page and say that no browser was found.
  const test::TempFolder emptyPath;  // no xdg-open to find
  auto launcher = std::make_unique<LauncherProcess>(
      std::vector<std::string>{"--headless", "--", "pod"},
      std::vector<std::pair<std::string, std::string>>{
          {"VELIRO_PREFIX", prefix_.prefix().string()},
          {"VELIRO_PROGRAM_DIR", programDir_.path().string()},
          {"VELIRO_SHELL_LOG", ""},
          {"PATH", emptyPath.path().string()}});
  EXPECT_NE(launcher->Wait(), 0);
  EXPECT_NE(launcher->Output().find("http://veliro.zantor-games.example/main, but no browser was "
                                    "found"),
            std::string::npos)
      << launcher->Output();
}

// --help is the only case here that must exit with 0, and its text must mention each option in the
// list.
TEST_F(LauncherProgramTest, HelpNamesEveryHostOptionAndWhatFollowsTheSeparator) {
  auto launcher = std::make_unique<LauncherProcess>(
      std::vector<std::string>{"--help"}, std::vector<std::pair<std::string, std::string>>{});
  EXPECT_EQ(launcher->Wait(), 0);
  for (const char* expected :
       {"-- <the portal's command line>", "portal's marker", "--headless", "--prefix=", "--program-dir=",
        "--launch-params=", "--press=", "--answers=", "--install-dir=", "--rate-limit=",
        "VELIRO_LAUNCH_PARAMS",
        "--version"}) {
    EXPECT_NE(launcher->Output().find(expected), std::string::npos) << expected;
  }
}

TEST_F(LauncherProgramTest, LinePodLaunchersOpenThePartnerPortal) {
  // The launcher type file uses CRLF line ends. Version=LinePOD sends the launcher to the partner
  // portal even with an empty portal command line.
  test::TempFolder::WriteHost(programDir_.path() / "LauncherType.ini",
                              "[Launcher]\r\nVersion=LinePOD\r\n");
  auto launcher = Start({});
  EXPECT_NE(launcher->Wait(), 0);
  const std::string shellLog = test::ReadHostFile(programDir_.path() / "shell.log");
  EXPECT_NE(shellLog.find("https://game.linepod.example/veliro"), std::string::npos) << shellLog;
}

TEST_F(LauncherProgramTest, EachStartTruncatesTheLog) {
  const std::filesystem::path log = programDir_.path() / "VeliroOnlineLauncher.log";
  // 100000 bytes of old content must be gone after a run.
  test::TempFolder::WriteHost(log, std::string(100000, 'x'));
  auto launcher = Start({"nothing"});
  // The exit code is ignored because only the log is checked.
  launcher->Wait();
  const std::string bytes = test::ReadHostFile(log);
  // substr(2) below would throw on a string shorter than the two byte order mark bytes.
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), host::kUtf16LeBom);
  const std::string text = host::Utf16ToUtf8Lossy(host::Utf16LeBytesToString(bytes.substr(2)));
  EXPECT_EQ(text.find(std::string(10, 'x')), std::string::npos);
  EXPECT_NE(text.find("[CVAVezedudoApp::InitInstance]"), std::string::npos);
  EXPECT_NE(text.find("[MSG]Launcher is started.\r\n"), std::string::npos);
  EXPECT_NE(text.find("[MSG]Launcher KORU.\r\n"), std::string::npos);
}

}  // namespace
}  // namespace veliro
