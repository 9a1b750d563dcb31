// The file check job against the in-process fault server: its totals (so that a finished check
// counts as finished), its status file, its failures and the stop the window asks for.

#include <gtest/gtest.h>

#include <functional>

#include "base/error_codes.h"
#include "base/launcher_folder.h"
#include "filecheck/check_status_file.h"
#include "filecheck/file_check.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "support/http_fault_server.h"
#include "support/patch_content.h"
#include "support/temp_folder.h"

namespace veliro {
namespace {

using test::ScriptedReply;

constexpr const char* kInstall = "C:\\Games\\Veliro";
constexpr const char* kDownload = "C:\\Games\\Veliro\\Temporary Folder";

// Counts like the window's handler; runs `onNotify` at every notice.
class Sink final : public ProgressSink {
 public:
  void Notify() override {
    if (onNotify) onNotify(*this);
  }
  void ReportError(int nCode, std::string_view file) override { errors.emplace_back(nCode, file); }
  using ProgressSink::ReportError;

  std::function<void(Sink&)> onNotify;
  std::vector<std::pair<int, std::string>> errors;
};

class FileCheckTest : public ::testing::Test {
 protected:
  FileCheckTest() {
    host::CreateDirectories(kDownload);
    host::CreateDirectories("C:\\Launcher");
    SetLauncherFolder("C:\\Launcher");
  }
  ~FileCheckTest() override { SetLauncherFolder(""); }

  BOOL Run(const std::string& gameCode, Sink& sink, std::string listPath = "/patch/check.txt.gz") {
    host::WritePrivateProfileString("Registry", "RegistryGameCode", gameCode,
                                    LauncherFilePath("config.ini"));
    FileCheckSettings settings{kInstall, server_.Url("/patch"), server_.Url(listPath), kDownload, gameCode};
    CFileCheck job(settings, &sink);
    JobWindowReplies replies;
    replies.closeLauncher = [this] { ++closeRequests_; };
    job.Attach({}, std::move(replies));
    const BOOL result = job.Action();
    EXPECT_EQ(job.GetState(), closeRequests_ == 0 ? WORK_END : WORK_START);
    return result;
  }
  // A "gz" line whose target is missing: `size` bytes to fetch, served from the fault server.
  std::string MissingFile(std::string_view name, std::size_t size) {
    const std::string content(size, 'c');
    const std::string member = test::GzipMember(content);
    server_.Script("/patch/" + std::string(name) + ".gz", ScriptedReply::Ok(member));
    return "gz 2014/11/05 09:30:00 " + std::to_string(size) + " " + std::to_string(member.size()) +
           " " + std::string(name) + "\r\n";
  }
  void ServeList(std::string_view lines) {
    server_.Script("/patch/check.txt.gz", ScriptedReply::Ok(test::GzipMember(lines)));
  }
  bool DownloadFolderEmpty() const { return host::FindFiles(std::string(kDownload) + "\\*.*").empty(); }

  test::TempPrefix prefix_;
  test::HttpFaultServer server_;
  int closeRequests_ = 0;
};

TEST_F(FileCheckTest, AFinishedCheckCarriesATotalItsDoneBytesReach) {
  // T, the bytes to fetch, is what the plain check carries; the clean-up variant weighs in 40 parts
  // of 60 more and starts its done count there.
  std::uint64_t bytesToFetch = 0;
  for (const char* gameCode : {"201103", "201113"}) {
    SCOPED_TRACE(gameCode);
    host::DeleteFile(std::string(kInstall) + "\\a.bin");
    host::DeleteFile(std::string(kInstall) + "\\b.bin");
    ServeList(MissingFile("a.bin", 2000) + MissingFile("b.bin", 4000));
    Sink sink;
    std::uint64_t doneAtFirstFile = 0;
    sink.onNotify = [&doneAtFirstFile](Sink& s) {
      if (doneAtFirstFile == 0 && s.m_nStepDone != 0 && s.m_nStepDone != 100) doneAtFirstFile = s.m_nDone;
    };
    EXPECT_EQ(Run(gameCode, sink), TRUE);
    EXPECT_EQ(sink.m_nKind, CALLBACK_KIND_FILECHECK);
    EXPECT_EQ(sink.m_nStage, STATUS_CLOSE);
    if (bytesToFetch == 0) {
      bytesToFetch = sink.m_nTotal;
      EXPECT_GE(bytesToFetch, 6000u);
    } else {
      EXPECT_EQ(sink.m_nTotal, bytesToFetch + 40 * (bytesToFetch / 60));
      EXPECT_EQ(doneAtFirstFile, 40 * (bytesToFetch / 60));
    }
    EXPECT_EQ(sink.m_nDone, sink.m_nTotal);
    EXPECT_TRUE(IsAllDone(sink));
    EXPECT_EQ(host::GetFileSize(std::string(kInstall) + "\\b.bin").value_or(0), 4000u);
    EXPECT_FALSE(CheckStatusFileExists());
    EXPECT_TRUE(DownloadFolderEmpty());
    EXPECT_TRUE(sink.errors.empty());
  }
}

TEST_F(FileCheckTest, APlainTextListIsReadAsIs) {
  server_.Script("/patch/check.txt", ScriptedReply::Ok(MissingFile("a.bin", 100)));
  Sink sink;
  EXPECT_EQ(Run("201103", sink, "/patch/check.txt"), TRUE);
  EXPECT_EQ(host::GetFileSize(std::string(kInstall) + "\\a.bin").value_or(0), 100u);
  EXPECT_TRUE(IsAllDone(sink));
}

TEST_F(FileCheckTest, AFailedFileEndsWith805AndKeepsTheStatusFile) {
  ServeList(MissingFile("a.bin", 100) + "gz 2014/11/05 09:30:00 5 5 data\\lost.bin\r\n");
  Sink sink;
  EXPECT_EQ(Run("201103", sink), FALSE);
  EXPECT_EQ(sink.errors, (std::vector<std::pair<int, std::string>>{{ERROR_CHECK_COMMAND, "lost.bin"}}));
  EXPECT_TRUE(CheckStatusFileExists());
  EXPECT_EQ(ReadCheckStatus("Step"), "2");
  EXPECT_EQ(ReadCheckStatus("GameCode"), "201103");
  EXPECT_TRUE(DownloadFolderEmpty());
  // The status file is a Unicode file, as the window expects.
  const std::string bytes = host::ReadWholeFile(CheckStatusFilePath()).value_or("");
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
}

TEST_F(FileCheckTest, ListFailuresEndWithTheirCodes) {
  const std::string list = test::GzipMember(MissingFile("a.bin", 100));
  ScriptedReply cut = ScriptedReply::Ok(list);
  cut.cutAfter = list.size() / 2;
  ScriptedReply dropped;
  dropped.dropBeforeReply = true;
  struct Case {
    const char* name;
    ScriptedReply reply;
    int code;
  };
  // A list cut short would check part of the client and count as a whole check: it fails instead.
  for (const Case& row : {Case{"not found", ScriptedReply::Status(404), ERROR_CHECK_LIST_STATUS},
                          Case{"no answer", dropped, ERROR_CHECK_LIST_STATUS_QUERY},
                          Case{"cut", cut, ERROR_CHECK_LIST_NOT_OPENED}}) {
    SCOPED_TRACE(row.name);
    server_.Script("/patch/check.txt.gz", row.reply);
    Sink sink;
    EXPECT_EQ(Run("201103", sink), FALSE);
    EXPECT_EQ(sink.errors, (std::vector<std::pair<int, std::string>>{{row.code, ""}}));
    EXPECT_TRUE(CheckStatusFileExists());
    EXPECT_TRUE(DownloadFolderEmpty());
    EXPECT_FALSE(host::PathExists(std::string(kInstall) + "\\a.bin"));
  }
}

TEST_F(FileCheckTest, AStopAskedByTheWindowBeforeTheFilesEndsTheLauncherAndTidiesUp) {
  ServeList(MissingFile("a.bin", 100));
  Sink sink;
  // The window writes its request while the list loads, as its close command does.
  sink.onNotify = [](Sink& s) {
    if (s.m_nStage == STATUS_STARTED) WriteCheckStatus("Status", kCheckStopAsked);
  };
  EXPECT_EQ(Run("201103", sink), FALSE);
  EXPECT_EQ(closeRequests_, 1);
  EXPECT_FALSE(CheckStatusFileExists());
  EXPECT_TRUE(DownloadFolderEmpty());
  EXPECT_FALSE(host::PathExists(std::string(kInstall) + "\\a.bin"));
  EXPECT_TRUE(sink.errors.empty());
}

}  // namespace
}  // namespace veliro
