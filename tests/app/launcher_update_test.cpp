// The launcher's self-update: the version rule, the script's exact text, and a swap that no kill
// can turn into a launcher that does not start.

#include "app/launcher_update.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/launcher_version.h"
#include "app/update_batch.h"
#include "app/update_swap.h"
#include "support/temp_folder.h"

namespace veliro {
namespace {

namespace fs = std::filesystem;

TEST(LauncherVersionTest, OnlyAStrictlyNewerServerVersionUpdates) {
  // The high half of each word is the first part of its pair: 0x00010000 holds 1 and 0, and
  // 0x00000005 holds 0 and 5.
  const FileVersionWords own{0x00010000, 0x00000005};  // 1.0.0.5
  struct Row {
    const char* server;
    bool update;
  } rows[] = {
      {"1.0.0.5", false}, {"1.0.0.6", true},      {"1.1.0.0", true},  {"1.0.0.4", false},
      {"0.9.9.9", false}, {"2", true},            {"1.0", false},     {"1.65536.0.5", false},  // b wraps to 0
      {"1.0.0.65542", true},                                                                  // d wraps to 6
      {"", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.server);
    EXPECT_EQ(IsServerVersionNewer(own, row.server), row.update);
  }
}

TEST(UpdateBatchTest, TheScriptIsWrittenByteForByte) {
  UpdateBatchInput input;
  input.files = {"VeliroLauncher.exe", "VAVezedudoVELIRO.dll", "resSEA.dll", "resTHA.dll", "resTHI.dll"};
  input.tempDir = "C:\\Veliro\\Launcher\\Temp\\";
  input.targetDir = "C:\\Veliro\\Launcher\\";
  input.batchPath = "C:\\Veliro\\Launcher\\Updater.bat";
  input.programPath = "C:\\Veliro\\Launcher\\VeliroLauncher.exe";
  input.arguments = "veliro-sea://start POD";
  input.timeValue = 1709629623;

  std::string expected =
      "@echo off\r\ntitle Launcher Updater\r\nset RETRY=120\r\n"
      ":COPY\r\n";
  // The nth file's old copy is renamed to ~ plus the time plus a three-digit index. For example,
  // the second file becomes ~1709629623001.tmp. A failed xcopy jumps to ERROR, and ERROR retries
  // from the first file.
  for (std::size_t i = 0; i < input.files.size(); ++i) {
    expected += "set FILE=" + input.files[i] +
                "\r\nset TEMP=C:\\Veliro\\Launcher\\Temp\\\r\nset TARGET=C:\\Veliro\\Launcher\\\r\n"
                "if not exist \"%TEMP%%FILE%\" goto FAIL\r\n"
                "if exist \"%TEMP%%FILE%\" ren %TARGET%%FILE% ~1709629623" +
                std::string(i == 0 ? "000" : i == 1 ? "001" : i == 2 ? "002" : i == 3 ? "003" : "004") +
                ".tmp\r\n"
                "xcopy /Y \"%TEMP%%FILE%\" \"%TARGET%\"\r\n"
                "if not \"%ERRORLEVEL%\" == \"0\" goto ERROR\r\n";
  }
  // RETRY starts at 120 with a one-second wait per try. QUIT loops until the spare .tmp files, the
  // Temp folder and the script itself are deleted.
  expected +=
      ":SUCCESS\r\nstart \"\" \"C:\\Veliro\\Launcher\\VeliroLauncher.exe\" veliro-sea://start POD\r\ngoto QUIT\r\n"
      ":ERROR\r\nset /a RETRY=RETRY-1\r\nif \"%RETRY%\" == \"0\" goto FAIL\r\ntimeout /t 1 /NOBREAK > nul\r\n"
      "goto COPY\r\n"
      ":FAIL\r\necho Failed in update.\r\ngoto QUIT\r\n"
      ":QUIT\r\nset TEMP=C:\\Veliro\\Launcher\\Temp\\\r\nset TARGET=C:\\Veliro\\Launcher\\\r\n"
      "set BATCH=\"C:\\Veliro\\Launcher\\Updater.bat\"\r\n"
      ":DELETE\r\ndel /f /s /q %TARGET%*.tmp\r\nfor /r %%a in (%TARGET%*.tmp) do (\r\nif exist %%a goto DELETE\r\n"
      ")\r\nrmdir \"%TEMP%\" /s /q\r\nif exist \"%TEMP%\" goto DELETE\r\ndel /f /s /q %BATCH%\r\n"
      "if exist %BATCH% goto DELETE\r\n";
  EXPECT_EQ(BuildUpdateBatch(input), expected);

  test::TempPrefix prefix;
  fs::create_directories(prefix.Host("C:\\Veliro\\Launcher"));
  // The file on disk must match the built text exactly, CRLF line ends included. The Windows path
  // is found through the prefix.
  ASSERT_TRUE(WriteUpdateBatchFile(input.batchPath, BuildUpdateBatch(input)));
  EXPECT_EQ(test::ReadHostFile(prefix.Host(input.batchPath)), expected);
}

// A launcher folder with its old files and a prepared update in its download folder.
class UpdateSwapTest : public ::testing::Test {
 protected:
  static constexpr std::uint64_t kTime = 1709629623;

  // The program gets mode 0755 so the swap test can check that the new one keeps it. Updater.bat
  // is a leftover, so the cleanup checks also cover its removal.
  void SetUp() override {
    for (const auto& name : files_) Write(name, "old " + name);
    ::chmod((dir() / files_[0]).c_str(), 0755);
    fs::create_directories(dir() / "Temp");
    for (const auto& name : files_) Write("Temp/" + name, "new " + name);
    Write("Updater.bat", "script");
  }

  const fs::path& dir() const { return folder_.path(); }
  void Write(const std::string& relative, const std::string& content) const { folder_.Write(relative, content); }
  std::string Read(const std::string& name) const { return test::ReadHostFile(dir() / name); }
  // This counts entries only: it matches once Temp, the script and every spare copy are gone.
  bool OnlyTheLauncherFilesRemain() const {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir())) ++count;
    return count == files_.size();
  }

  test::TempFolder folder_;
  // The first name is the launcher program; the test kills and the mode checks read it.
  std::vector<std::string> files_{"veliro-launcher", "VAVezedudoVELIRO.dll", "resSEA.dll"};
};

TEST_F(UpdateSwapTest, NothingIsSwappedBeforeTheFilesAreMarkedReady) {
  // Without a marker in Temp, the prepared files count as an interrupted download.
  EXPECT_EQ(FinishPendingUpdate(dir()), UpdateSwap::NothingPending);
  for (const auto& name : files_) EXPECT_EQ(Read(name), "old " + name);
  // What an interrupted download left is cleared, so the next check starts afresh.
  EXPECT_TRUE(OnlyTheLauncherFilesRemain());
}

TEST_F(UpdateSwapTest, AReadyUpdateReplacesEveryFileAndLeavesNothingBehind) {
  // The marker holds the time and the file list. After a completed swap it is gone, which is why
  // the second call finds nothing pending.
  ASSERT_TRUE(MarkUpdateReady(dir(), {kTime, files_}));
  EXPECT_EQ(FinishPendingUpdate(dir()), UpdateSwap::Completed);
  for (const auto& name : files_) EXPECT_EQ(Read(name), "new " + name);
  struct stat program {};
  ASSERT_EQ(::stat((dir() / files_[0]).c_str(), &program), 0);
  EXPECT_EQ(program.st_mode & 0777, 0755u);  // the new launcher is runnable like the old one
  EXPECT_TRUE(OnlyTheLauncherFilesRemain());
  EXPECT_EQ(FinishPendingUpdate(dir()), UpdateSwap::NothingPending);
}

TEST_F(UpdateSwapTest, AMarkerNamingFilesOutsideTheFolderIsIgnored) {
  // A marker holds the time, then one name per line. A single name leading outside the folder
  // makes the whole marker rejected.
  Write("Temp/update.ready", std::to_string(kTime) + "\n../escape\n");
  EXPECT_EQ(FinishPendingUpdate(dir()), UpdateSwap::NothingPending);
  for (const auto& name : files_) EXPECT_EQ(Read(name), "old " + name);
}

TEST_F(UpdateSwapTest, AFileThatCannotBeReplacedPutsTheOldFilesBack) {
  ASSERT_TRUE(MarkUpdateReady(dir(), {kTime, files_}));
  // A folder where the last new file should go, already kept aside: the rename onto it fails
  // after the first two files are in place.
  fs::remove(dir() / files_[2]);
  fs::create_directories(dir() / files_[2] / "busy");
  // This is the name under which the swap would set aside the third file's old copy.
  Write(UpdateSpareName(kTime, 2), "old " + files_[2]);
  EXPECT_EQ(FinishPendingUpdate(dir()), UpdateSwap::RolledBack);
  EXPECT_EQ(Read(files_[0]), "old " + files_[0]);
  EXPECT_EQ(Read(files_[1]), "old " + files_[1]);
  EXPECT_FALSE(fs::exists(dir() / "Temp"));
}

// Kills a process running the swap right after its `step`-th change of the folder; true when the
// swap was over before that step.
bool SwapKilledAfterStep(const fs::path& dir, int step) {
  // The swap runs in a child process so SIGKILL ends only the child, which is stopped mid-change.
  // _exit skips the child's atexit handlers and stdio flushing.
  const pid_t child = ::fork();
  if (child == 0) {
    // remaining is static so the lambda can use it without capturing anything.
    static int remaining;
    remaining = step;
    SetUpdateStepObserver([](std::string_view) {
      if (--remaining == 0) ::raise(SIGKILL);
    });
    FinishPendingUpdate(dir);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // The child reaching _exit means the swap made fewer than `step` changes.
  return WIFEXITED(status);
}

TEST_F(UpdateSwapTest, AKillAtAnyStepLeavesALauncherThatStartsAndAnUpdateThatFinishes) {
  const std::string oldProgram = "old " + files_[0];
  const std::string newProgram = "new " + files_[0];
  // Each round kills one step later than the last. The loop stops at the first round the swap
  // survives, so every step gets a kill.
  for (int step = 1;; ++step) {
    SCOPED_TRACE("killed after step " + std::to_string(step));
    test::TempFolder round;
    // A fresh copy of the prepared folder keeps the rounds independent.
    fs::copy(dir(), round.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    ASSERT_TRUE(MarkUpdateReady(round.path(), {kTime, files_}));
    const bool finished = SwapKilledAfterStep(round.path(), step);
    // Whatever the moment, the launcher's program is a whole old or a whole new one.
    const std::string program = test::ReadHostFile(round.path() / files_[0]);
    EXPECT_TRUE(program == oldProgram || program == newProgram) << program;
    // The next start finishes the update.
    const UpdateSwap next = FinishPendingUpdate(round.path());
    EXPECT_TRUE(next == UpdateSwap::Completed || next == UpdateSwap::NothingPending);
    for (const auto& name : files_) EXPECT_EQ(test::ReadHostFile(round.path() / name), "new " + name);
    std::size_t left = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(round.path())) ++left;
    EXPECT_EQ(left, files_.size());
    if (finished) break;
    // This bound stops the loop if the swap never finishes within 100 steps.
    ASSERT_LT(step, 100);
  }
}

}  // namespace
}  // namespace veliro
