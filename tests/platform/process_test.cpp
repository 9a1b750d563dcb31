/*
 * Tests starting programs from Windows command lines. It covers splitting the program path from
 * its arguments, the working folder, exit codes and the last-error codes of failed starts, waiting
 * and termination, descriptors kept from children, and Windows programs and batch files handed to
 * the runner named by VELIRO_RUNNER. The programs are shell scripts written onto drive C: of a
 * temporary prefix; some of them record what they received in files beside themselves.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/last_error.h"
#include "platform/paths.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using veliro::test::ReadHostFile;
using veliro::test::ScopedEnvironment;
using veliro::test::TempFolder;
using veliro::test::TempPrefix;
using Clock = std::chrono::steady_clock;

class Processes : public ::testing::Test {
 protected:
  // Writes an executable file on drive C: and returns its host path.
  fs::path WriteProgram(std::string_view windowsPath, std::string_view content) {
    const fs::path host = prefix_.Host(windowsPath);
    fs::create_directories(host.parent_path());
    TempFolder::WriteHost(host, content);
    // Every written file gets the owner bits, so only its content decides whether the start
    // accepts it, as the executable notes.txt case shows.
    fs::permissions(host, fs::perms::owner_all, fs::perm_options::add);
    return host;
  }

  // A script that records its working folder and arguments (one per line) beside itself.
  fs::path WriteRecorder(std::string_view windowsPath) {
    return WriteProgram(windowsPath,
                        "#!/bin/sh\n"
                        "out=\"$(dirname \"$0\")\"\n"
                        "pwd > \"$out/cwd.txt\"\n"
                        "printf '%s\\n' \"$@\" > \"$out/args.txt\"\n"
                        "printf '%s\\n' \"$WINEPREFIX\" > \"$out/wineprefix.txt\"\n");
  }

  static DWORD StartAndWait(std::string_view commandLine, std::string_view folder = {}) {
    std::optional<host::Process> process = host::CreateProcess(commandLine, folder);
    // A failed start returns 1000 plus its last error, which keeps it apart from the small exit
    // codes the scripts return.
    if (!process) return 1000 + host::GetLastError();
    EXPECT_EQ(process->Wait(5000), host::WAIT_OBJECT_0);
    return process->ExitCode();
  }

  TempPrefix prefix_;
};

TEST_F(Processes, ScriptGetsItsArgumentsSplitAndRunsInTheWorkingFolder) {
  const fs::path script = WriteRecorder(R"(C:\Tools\With Blank\record.sh)");
  fs::create_directories(prefix_.Host(R"(C:\Work)"));

  // The program path is not quoted: the start finds it across its blank, as Windows does.
  EXPECT_EQ(StartAndWait(R"(C:\Tools\With Blank\record.sh /i:"a b" "" x\"y  last)", R"(C:\Work)"),
            0u);
  // The Windows split turns /i:"a b" into "/i:a b", "" into an empty argument, and x\"y into x"y,
  // and it treats the double blank before last as one break.
  EXPECT_EQ(ReadHostFile(script.parent_path() / "args.txt"), "/i:a b\n\nx\"y\nlast\n");
  // The script is started with C:\Work as its folder, so pwd prints that folder's canonical host
  // path.
  EXPECT_EQ(ReadHostFile(script.parent_path() / "cwd.txt"),
            fs::canonical(prefix_.Host(R"(C:\Work)")).string() + "\n");

  // A quoted program path.
  EXPECT_EQ(StartAndWait(R"("C:\Tools\With Blank\record.sh" one)"), 0u);
  EXPECT_EQ(ReadHostFile(script.parent_path() / "args.txt"), "one\n");
}

TEST_F(Processes, ExitCodesAndStartFailures) {
  WriteProgram(R"(C:\Tools\three.sh)", "#!/bin/sh\nexit 3\n");
  WriteProgram(R"(C:\Tools\setup.exe)", "#!/bin/sh\nexit 4\n");
  WriteProgram(R"(C:\Tools\notes.txt)", "just text\n");

  struct Case {
    const char* commandLine;
    const char* folder;
    DWORD expected;  // an exit code, or 1000 + the start's last error
  };
  // A text file marked executable is still refused with ERROR_BAD_EXE_FORMAT, and a working folder
  // that does not exist makes the start fail with ERROR_DIRECTORY.
  const Case cases[] = {
      {R"(Z:\bin\true)", "", 0},
      {R"(Z:\bin\false)", "", 1},
      {"true", "", 0},  // a bare name found on PATH
      {R"(C:\Tools\three.sh)", "", 3},
      {R"(C:\Tools\setup /q)", "", 4},  // ".exe" tried after a bare name
      {R"(C:\Tools\missing.exe)", "", 1000 + host::ERROR_FILE_NOT_FOUND},
      {"", "", 1000 + host::ERROR_INVALID_PARAMETER},
      {R"(C:\Tools\notes.txt)", "", 1000 + host::ERROR_BAD_EXE_FORMAT},
      {R"(C:\Tools\three.sh)", R"(C:\No Such Folder)", 1000 + host::ERROR_DIRECTORY},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StartAndWait(c.commandLine, c.folder), c.expected) << c.commandLine;
  }
}

TEST_F(Processes, StartReturnsAtOnceAndWaitBlocksUntilTheEnd) {
  WriteProgram(R"(C:\Tools\slow.sh)", "#!/bin/sh\nsleep 0.3\nexit 7\n");
  const auto start = Clock::now();
  std::optional<host::Process> process = host::CreateProcess(R"(C:\Tools\slow.sh)");
  ASSERT_TRUE(process);
  // The script sleeps 300 ms, so a return in under 250 ms shows that CreateProcess does not wait
  // for the program.
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(250));
  EXPECT_EQ(process->ExitCode(), host::STILL_ACTIVE);
  EXPECT_EQ(process->Wait(20), host::WAIT_TIMEOUT);

  EXPECT_EQ(process->Wait(), host::WAIT_OBJECT_0);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_EQ(process->ExitCode(), 7u);
  // After the process has ended, a zero timeout reports it as finished at once, so Wait can be
  // called again after the end.
  EXPECT_EQ(process->Wait(0), host::WAIT_OBJECT_0);
}

TEST_F(Processes, TerminateEndsTheProcess) {
  std::optional<host::Process> process = host::CreateProcess(R"(Z:\bin\sleep 30)");
  ASSERT_TRUE(process);
  EXPECT_TRUE(process->Terminate());
  EXPECT_EQ(process->Wait(5000), host::WAIT_OBJECT_0);
  // Killed by signal 9, the process reports 128 + 9 = 137, the usual shell form of a signal as an
  // exit code. A second Terminate fails because the process has already ended.
  EXPECT_EQ(process->ExitCode(), 128u + 9u);
  EXPECT_FALSE(process->Terminate());

  host::Process empty;
  // A default-constructed Process holds no process, so waiting on it fails with
  // ERROR_INVALID_HANDLE.
  EXPECT_EQ(empty.Wait(0), host::WAIT_FAILED);
  EXPECT_EQ(host::GetLastError(), host::ERROR_INVALID_HANDLE);
}

TEST_F(Processes, ChildInheritsNoDescriptorOfTheLauncher) {
  const fs::path script =
      WriteProgram(R"(C:\Tools\fds.sh)", "#!/bin/sh\n[ -e /proc/$$/fd/57 ] && exit 1\nexit 0\n");
  const int leaky = ::open(script.c_str(), O_RDONLY);  // deliberately without O_CLOEXEC
  ASSERT_GE(leaky, 0);
  // Descriptor 57 is copied from an open made without close-on-exec. The script exits 1 if it sees
  // /proc/$$/fd/57, so exit 0 shows the child did not get the descriptor.
  ASSERT_EQ(::dup2(leaky, 57), 57);
  EXPECT_EQ(StartAndWait(R"(C:\Tools\fds.sh)"), 0u);
  ::close(57);
  ::close(leaky);
}

TEST_F(Processes, WindowsProgramRunsThroughTheRunnerOrFailsWithoutOne) {
  WriteProgram(R"(C:\Program Files\Veliro\game.exe)", std::string("MZ\x90\0\3\0", 6));
  const fs::path runner = WriteRecorder(R"(C:\Runner\runner.sh)");
  const std::string commandLine = R"(C:\Program Files\Veliro\game.exe /real "a b" c)";
  TempFolder emptyPath;

  {
    ScopedEnvironment environment;
    environment.Set("VELIRO_RUNNER", std::nullopt).Set("PATH", emptyPath.path().string());
    // With VELIRO_RUNNER unset and an empty PATH, no runner is found, so the program that starts
    // with MZ fails with ERROR_BAD_EXE_FORMAT.
    EXPECT_FALSE(host::CreateProcess(commandLine));
    EXPECT_EQ(host::GetLastError(), host::ERROR_BAD_EXE_FORMAT);
  }
  {
    ScopedEnvironment environment;
    environment.Set("VELIRO_RUNNER", runner.string()).Set("WINEPREFIX", std::nullopt);
    EXPECT_EQ(StartAndWait(commandLine), 0u);
  }
  const fs::path game = prefix_.Host(R"(C:\Program Files\Veliro\game.exe)");
  // The runner gets the game's host path first, then the original arguments split Windows style.
  // It also sees WINEPREFIX set to the prefix folder, even though the test had unset it.
  EXPECT_EQ(ReadHostFile(runner.parent_path() / "args.txt"), game.string() + "\n/real\na b\nc\n");
  EXPECT_EQ(ReadHostFile(runner.parent_path() / "wineprefix.txt"),
            host::PrefixFolder().string() + "\n");

  // A batch script goes to the command processor inside the runner, by its Windows name.
  WriteProgram(R"(C:\Launcher\Updater.bat)", "@echo off\r\n");
  ScopedEnvironment environment;
  environment.Set("VELIRO_RUNNER", runner.string());
  EXPECT_EQ(StartAndWait(R"(C:\Launcher\Updater.bat "x y")"), 0u);
  EXPECT_EQ(ReadHostFile(runner.parent_path() / "args.txt"),
            "cmd\n/c\nC:\\Launcher\\Updater.bat\nx y\n");
}

TEST(HostPrograms, MissingProgramIsReportedAndPathIsSearched) {
  EXPECT_FALSE(host::SpawnHostProgram("/no/such/program", {}));
  EXPECT_EQ(host::GetLastError(), host::ERROR_FILE_NOT_FOUND);
  // FindHostProgram searches PATH: it finds sh, and it does not find an unknown name.
  EXPECT_TRUE(host::FindHostProgram("sh"));
  EXPECT_FALSE(host::FindHostProgram("no-such-program-anywhere"));
}

}  // namespace
