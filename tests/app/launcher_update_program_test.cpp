// The self-update end to end: a real launcher finds a real newer build on nginx, downloads it,
// ends, is replaced and comes back as the new build with the same arguments; and a launcher killed
// in the middle of its download still starts and updates on its next run.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "base/log.h"
#include "diag/system_information.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "support/child_process.h"
#include "support/http_fault_server.h"
#include "support/nginx_server.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace veliro {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kModules[] = {"VAVezedudoVELIRO.dll", "resSEA.dll", "resTHA.dll", "resTHI.dll"};

std::string UpdateConfig(const std::string& updateUrl) {
  // No page address: once the new launcher has checked for updates again, its configuration step
  // fails with 305 and it ends by itself.
  return "[Registry]\r\nRootCategory=0\r\nRegistryPath=Zantor\\Veliro\r\nRegistryGameCode=401107\r\n"
         "[Launcher]\r\nVersion=" VELIRO_NEXT_VERSION "\r\nUpdateUrl=" + updateUrl + "\r\n";
}

// Processes whose program is the file at `program`.
std::vector<pid_t> ProcessesOf(const fs::path& program) {
  std::vector<pid_t> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code unreadable;
    if (fs::read_symlink(entry.path() / "exe", unreadable) == program) found.push_back(std::stoi(name));
  }
  return found;
}

template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = 60s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

class LauncherUpdateProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    environment_.Set("LANG", "C").Set("LANGUAGE", "").Set("LC_ALL", "").Set("LC_MESSAGES", "");
    environment_.Set("VELIRO_PROGRAM_DIR", std::nullopt);
    environment_.Set("XDG_RUNTIME_DIR", (scratch_.path()).string());
    fs::copy_file(VELIRO_LAUNCHER, program());
    ::chmod(program().c_str(), 0755);
    for (const char* module : kModules) installed_.Write(module, std::string("old ") + module);
  }

  void TearDown() override {
    // A launcher that the applier started is no child of the test: it is ended by its id.
    for (pid_t left : ProcessesOf(program())) ::kill(left, SIGKILL);
  }

  fs::path program() const { return installed_.path() / "veliro-launcher"; }

  // Starts the installed launcher; its process id.
  pid_t Start(const std::string& configUrl) {
    return test::SpawnWithOutput({program().string(), "--headless",
                                  "--launch-params=/i:\"tok\" /r:1234567 /O, 401107, " + configUrl, "--", "POD"},
                                 scratch_.path() / "output.txt");
  }
  static int WaitFor(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
  }

  std::string Log() const {
    const std::string bytes = test::ReadHostFile(installed_.path() / "VeliroOnlineLauncher.log");
    return bytes.size() < 2 ? "" : host::Utf16ToUtf8Lossy(host::Utf16LeBytesToString(bytes.substr(2)));
  }
  bool OnlyLauncherFilesLeft() const {
    for (const auto& entry : fs::directory_iterator(installed_.path())) {
      const std::string name = entry.path().filename().string();
      if (name == "Temp" || name == "Updater.bat" || name == "401107" || name.front() == '~') return false;
    }
    return true;
  }
  bool UpdatedToNext() const {
    return GetFileVersionString(host::ToWindowsPath(program()), "FileVersion") == VELIRO_NEXT_VERSION &&
           test::ReadHostFile(program()) == test::ReadHostFile(VELIRO_NEXT_LAUNCHER);
  }

  test::TempPrefix prefix_;
  test::ScopedEnvironment environment_;
  test::TempFolder scratch_;
  test::TempFolder installed_;
};

TEST_F(LauncherUpdateProgramTest, AnOlderLauncherIsReplacedByTheNewBuildAndComesBackWithItsArguments) {
  if (!test::NginxServer::Available()) GTEST_SKIP() << "nginx is not installed";
  test::TempFolder served;
  test::NginxServer nginx(served.path());
  served.Write("config.ini", UpdateConfig(nginx.Url("/update/")));
  fs::create_directories(served.path() / "update");
  fs::copy_file(VELIRO_NEXT_LAUNCHER, served.path() / "update" / "veliro-launcher");
  for (const char* module : kModules) served.Write(std::string("update/") + module, std::string("new ") + module);
  ASSERT_EQ(GetFileVersionString(host::ToWindowsPath(program()), "FileVersion"), VELIRO_THIS_VERSION);

  const int status = WaitFor(Start(nginx.Url("/config.ini")));
  EXPECT_TRUE(WIFEXITED(status));

  // The applier waits for the old launcher, swaps and starts the new one, which checks again
  // (now current) and ends on its configuration.
  ASSERT_TRUE(WaitUntil([&] { return UpdatedToNext() && OnlyLauncherFilesLeft(); }))
      << test::ReadHostFile(scratch_.path() / "output.txt") << Log();
  for (const char* module : kModules) EXPECT_EQ(test::ReadHostFile(installed_.path() / module), std::string("new ") + module);
  ASSERT_TRUE(WaitUntil([&] { return test::ReadHostFile(scratch_.path() / "output.txt").find("(305)") != std::string::npos; }))
      << test::ReadHostFile(scratch_.path() / "output.txt");
  EXPECT_NE(Log().find("Launcher Version " VELIRO_NEXT_VERSION), std::string::npos) << Log();
  ASSERT_TRUE(WaitUntil([&] { return ProcessesOf(program()).empty(); }));
  // The restarted launcher asked for the configuration with the same launch parameters.
  const std::string access = nginx.AccessLog();
  std::size_t configRequests = 0;
  for (std::size_t at = access.find("GET /config.ini"); at != std::string::npos; at = access.find("GET /config.ini", at + 1)) {
    ++configRequests;
  }
  EXPECT_GE(configRequests, 2u) << access;
  EXPECT_TRUE(OnlyLauncherFilesLeft());
}

TEST_F(LauncherUpdateProgramTest, ALauncherKilledDuringItsDownloadStartsAndUpdatesNextTime) {
  test::HttpFaultServer server;
  server.Script("/config.ini", test::ScriptedReply::Ok(UpdateConfig(server.Url("/update/"))));
  const std::string next = test::ReadHostFile(VELIRO_NEXT_LAUNCHER);
  test::ScriptedReply stalled = test::ScriptedReply::Ok(next);
  stalled.cutAfter = next.size() / 2;
  stalled.stall = 30s;
  server.Script("/update/veliro-launcher", stalled);
  for (const char* module : kModules) {
    server.Script(std::string("/update/") + module, test::ScriptedReply::Ok(std::string("new ") + module));
  }
  const std::string oldProgram = test::ReadHostFile(program());

  pid_t launcher = Start(server.Url("/config.ini"));
  ASSERT_TRUE(WaitUntil([&] { return !server.RequestsFor("/update/veliro-launcher").empty(); }, 30s));
  std::this_thread::sleep_for(300ms);
  ::kill(launcher, SIGKILL);
  EXPECT_TRUE(WIFSIGNALED(WaitFor(launcher)));
  EXPECT_EQ(test::ReadHostFile(program()), oldProgram);
  EXPECT_FALSE(fs::exists(installed_.path() / "Temp" / "update.ready"));

  // The next start downloads again and updates.
  server.Script("/update/veliro-launcher", test::ScriptedReply::Ok(next));
  launcher = Start(server.Url("/config.ini"));
  EXPECT_TRUE(WIFEXITED(WaitFor(launcher)));
  ASSERT_TRUE(WaitUntil([&] { return UpdatedToNext() && OnlyLauncherFilesLeft(); }))
      << test::ReadHostFile(scratch_.path() / "output.txt") << Log();
  ASSERT_TRUE(WaitUntil([&] { return ProcessesOf(program()).empty(); }));
}

TEST_F(LauncherUpdateProgramTest, ANewLauncherThatIsNoProgramIsNeverSwappedIn) {
  test::HttpFaultServer server;
  server.Script("/config.ini", test::ScriptedReply::Ok(UpdateConfig(server.Url("/update/"))));
  server.Script("/update/veliro-launcher", test::ScriptedReply::Ok("<html>maintenance</html>"));
  for (const char* module : kModules) {
    server.Script(std::string("/update/") + module, test::ScriptedReply::Ok(std::string("new ") + module));
  }
  const std::string oldProgram = test::ReadHostFile(program());
  const int status = WaitFor(Start(server.Url("/config.ini")));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0);
  EXPECT_NE(test::ReadHostFile(scratch_.path() / "output.txt").find("Launcher Update Fail."), std::string::npos);
  std::this_thread::sleep_for(500ms);  // an applier, had one been started, would act now
  EXPECT_EQ(test::ReadHostFile(program()), oldProgram);
  for (const char* module : kModules) EXPECT_EQ(test::ReadHostFile(installed_.path() / module), std::string("old ") + module);
}

}  // namespace
}  // namespace veliro
