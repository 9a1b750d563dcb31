// A real program crashes; its report must reach the FTP server as the archive of the log copy and
// the dump, and nothing of the report may stay beside the program.

#include "diag/crash_report.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "archive/zip_archive.h"
#include "platform/paths.h"
#include "support/child_process.h"
#include "support/ftp_server.h"
#include "support/temp_folder.h"

namespace veliro {
namespace {

namespace fs = std::filesystem;

// tm_year counts from 1900 and tm_mon from zero, so month 2 must print as "03"; each field is
// zero-padded, so 9:07:03 becomes "090703" after the dash.
TEST(CrashTimeStampTest, FormatsTheLocalTimeOfTheCrash) {
  std::tm local{};
  local.tm_year = 2024 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 5;
  local.tm_hour = 9;
  local.tm_min = 7;
  local.tm_sec = 3;
  EXPECT_EQ(CrashTimeStamp(local), "20240305-090703");
}

// Runs the crashing program to its end; its wait status.
int RunToCrash(const std::string& mode, const fs::path& folder, std::uint16_t port, const fs::path& output) {
  // The arguments follow the crashing program's order: mode, host folder, log file name, FTP port.
  // The child's output goes to a file that a failed assertion prints.
  pid_t child = test::SpawnWithOutput(
      {CRASHING_PROGRAM, mode, folder.string(), "VeliroOnlineLauncher.log", std::to_string(port)}, output);
  int status = 0;
  // Polls with WNOHANG every 20 ms for up to 60 seconds, so a handler stuck in its upload fails
  // this test instead of hanging the suite. On timeout the child is stopped and -1 is returned in
  // place of a wait status.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      test::StopChild(child);
      ADD_FAILURE() << "the crashing program did not end";
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return status;
}

// Lists only the folder's top level, subfolders included, in the iterator's unspecified order.
// Callers compare it only with zero or one expected entry, so the order never matters.
std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  return files;
}

// Each mode gets its own server, program folder and scratch folder, so one row's upload or
// leftovers cannot satisfy the next row's checks.
TEST(CrashReportTest, ACrashEndsAsAnUploadedArchiveOfLogAndDump) {
  if (!test::FtpServer::Available()) GTEST_SKIP() << "pyftpdlib is not installed";
  // signal is the expected terminating signal, dumpSignal the line the dump must show for it, and
  // crashingFrame the crashing program's function that must appear on the crashing stack.
  struct Row {
    const char* mode;
    int signal;
    const char* dumpSignal;
    const char* crashingFrame;
  } rows[] = {
      {"segv", SIGSEGV, "Signal: 11 (SIGSEGV)", "CrashWithWildWrite"},
      {"abort", SIGABRT, "Signal: 6 (SIGABRT)", "CrashWithAbort"},
      {"invalid-argument", SIGABRT, "Signal: 6 (SIGABRT)", "CrashWithInvalidArgument"},
      {"stack-overflow", SIGSEGV, "Signal: 11 (SIGSEGV)", "OverflowTheStack"},
  };
  test::TempPrefix prefix;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    test::FtpServer server;
    test::TempFolder program;
    // The CRLF line ends are kept on purpose: the log is compared byte for byte after its round
    // trip through the archive.
    const std::string log = "start of the launcher's log\r\nCActionManager::Run line 12\r\n";
    program.Write("VeliroOnlineLauncher.log", log);
    test::TempFolder scratch;
    const int status = RunToCrash(row.mode, program.path(), server.port(), scratch.path() / "output.txt");
    ASSERT_TRUE(WIFSIGNALED(status)) << test::ReadHostFile(scratch.path() / "output.txt");
    // "invalid-argument" also expects SIGABRT, because the runtime's failed check aborts the
    // process.
    EXPECT_EQ(WTERMSIG(status), row.signal);

    // Beside the program only its own log is left.
    EXPECT_EQ(FilesIn(program.path()), std::vector<fs::path>{program.path() / "VeliroOnlineLauncher.log"});
    EXPECT_EQ(test::ReadHostFile(program.path() / "VeliroOnlineLauncher.log"), log);

    const auto uploaded = FilesIn(server.root());
    ASSERT_EQ(uploaded.size(), 1u);
    const std::string archiveName = uploaded[0].filename().string();
    // The name is a CrashTimeStamp, 8 digits, a dash and 6 digits, followed by two underscores and
    // ".gz".
    ASSERT_TRUE(std::regex_match(archiveName, std::regex(R"(\d{8}-\d{6}__\.gz)"))) << archiveName;
    // Cutting the three characters of ".gz" keeps the trailing "__" in the stem, so the entries
    // must be named, for example, "<stamp>__.log".
    const std::string stem = archiveName.substr(0, archiveName.size() - 3);

    CZipArchive archive;
    // The archive class takes Windows-style paths, so the host path is converted first.
    archive.Open(host::ToWindowsPath(uploaded[0]));
    // The entry order is part of the contract: the log copy at index 0, the dump at index 1, each
    // stored with a leading slash.
    ASSERT_EQ(archive.GetCount(), 2);
    CZipFileHeader header;
    ASSERT_TRUE(archive.GetFileInfo(header, 0));
    EXPECT_EQ(header.m_strStoredName, "/" + stem + ".log");
    ASSERT_TRUE(archive.GetFileInfo(header, 1));
    EXPECT_EQ(header.m_strStoredName, "/" + stem + ".dmp");
    const std::string into = host::ToWindowsPath(scratch.path());
    // Both entries are extracted under fixed names into the scratch folder, so their contents can
    // be read back without knowing the stem.
    ASSERT_TRUE(archive.ExtractFile(0, into, FALSE, "log"));
    ASSERT_TRUE(archive.ExtractFile(1, into, FALSE, "dump"));
    EXPECT_EQ(test::ReadHostFile(scratch.path() / "log"), log);

    const std::string dump = test::ReadHostFile(scratch.path() / "dump");
    EXPECT_NE(dump.find(row.dumpSignal), std::string::npos) << dump;
    EXPECT_NE(dump.find(row.crashingFrame), std::string::npos) << dump;
    // The parked worker's frame proves that the dump walks every thread, not only the one that
    // crashed.
    EXPECT_NE(dump.find("ParkedWorkerThread"), std::string::npos) << dump;  // the other thread
    EXPECT_NE(dump.find("Registers:"), std::string::npos);
    EXPECT_NE(dump.find("Memory map:"), std::string::npos);
    EXPECT_NE(dump.find("[stack]"), std::string::npos);
    // Only the wild write has a known faulting address: CrashWithWildWrite stores to 0x10, which
    // the dump prints as 16 hex digits.
    if (std::string(row.mode) == "segv") {
      EXPECT_NE(dump.find("Faulting address: 0x0000000000000010"), std::string::npos);
    }
  }
}

// No log is written beside the program, so the handler must still upload a report and create
// nothing in the folder.
TEST(CrashReportTest, WithoutALogTheArchiveHoldsOnlyTheDump) {
  if (!test::FtpServer::Available()) GTEST_SKIP() << "pyftpdlib is not installed";
  test::TempPrefix prefix;
  test::FtpServer server;
  test::TempFolder program;
  test::TempFolder scratch;
  ASSERT_TRUE(WIFSIGNALED(RunToCrash("segv", program.path(), server.port(), scratch.path() / "output.txt")));
  EXPECT_TRUE(FilesIn(program.path()).empty());
  const auto uploaded = FilesIn(server.root());
  ASSERT_EQ(uploaded.size(), 1u);
  CZipArchive archive;
  archive.Open(host::ToWindowsPath(uploaded[0]));
  ASSERT_EQ(archive.GetCount(), 1);
  CZipFileHeader header;
  ASSERT_TRUE(archive.GetFileInfo(header, 0));
  // Only the ".dmp" suffix is checked; the stem is already tested in the test above.
  EXPECT_EQ(header.m_strStoredName.substr(header.m_strStoredName.size() - 4), ".dmp");
}

// No FTP server is started here, so this test needs no pyftpdlib check.
TEST(CrashReportTest, AFailedUploadStillLeavesNoFileOfTheReport) {
  test::TempPrefix prefix;
  test::TempFolder program;
  test::TempFolder scratch;
  program.Write("VeliroOnlineLauncher.log", "log");
  // Port 1 on loopback: nobody listens, the upload fails at once.
  ASSERT_TRUE(WIFSIGNALED(RunToCrash("abort", program.path(), 1, scratch.path() / "output.txt")));
  // Even when the upload fails, the log copy, dump and archive must all be gone, and only the
  // original log is left.
  EXPECT_EQ(FilesIn(program.path()), std::vector<fs::path>{program.path() / "VeliroOnlineLauncher.log"});
}

}  // namespace
}  // namespace veliro
