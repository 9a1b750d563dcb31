// The patch job against the in-process fault server: the list's fetch and its failures, the
// commands' failures with their texts, the full bar of a list without bytes, and a stop request.

#include <gtest/gtest.h>

#include <chrono>
#include <stop_token>
#include <thread>

#include "base/error_codes.h"
#include "patch/patch_download.h"
#include "platform/files.h"
#include "patch_fixture.h"
#include "support/captured_log.h"
#include "support/http_fault_server.h"
#include "support/recording_progress.h"

namespace veliro {
namespace {

using namespace std::chrono_literals;
using test::ScriptedReply;

const std::string kListTime = "2014/11/05 09:30:00";

class PatchDownloadTest : public test::PatchFixture {
 protected:
  PatchDownloadTest() { host::CreateDirectories(kDownloadFolder); }

  std::unique_ptr<CPatchDownload> Job(std::string listPath = "/patch/!list.txt.gz") {
    PatchJobSettings settings;
    settings.installFolder = installFolder_;
    settings.patchBaseUrl = server_.Url("/patch");
    settings.patchListUrl = server_.Url(listPath);
    settings.downloadFolder = kDownloadFolder;
    settings.gameCode = "201103";
    auto job = std::make_unique<CPatchDownload>(settings, &handler_);
    JobWindowReplies replies;
    replies.failed = [this](int code) { failures_.push_back(code); };
    job->Attach(stop_.get_token(), std::move(replies));
    return job;
  }
  void ServeList(std::string_view lines) {
    server_.Script("/patch/!list.txt.gz", ScriptedReply::Ok(test::GzipMember(lines)));
  }

  const std::string kDownloadFolder = "C:\\Games\\Veliro\\Temporary Folder";
  test::HttpFaultServer server_;
  test::RecordingProgress handler_;
  std::stop_source stop_;
  std::vector<int> failures_;
};

TEST_F(PatchDownloadTest, TheListIsFetchedAsItsNameWithoutTheMarkDecodedAndRemoved) {
  PlaceFile("a.txt", "aaaa", test::Time(2014, 11, 5, 9, 30, 0));
  ServeList("file " + kListTime + " 4 a.txt\r\n");
  test::CapturedLog log;
  auto job = Job();
  EXPECT_EQ(job->Action(), TRUE);
  EXPECT_EQ(job->GetState(), WORK_END);
  EXPECT_EQ(handler_.m_nKind, CALLBACK_KIND_PATCH);
  EXPECT_EQ(handler_.m_nStage, STATUS_CLOSE);
  EXPECT_EQ(job->LocalListPath(), kDownloadFolder + "\\list.txt");
  EXPECT_TRUE(log.Contains("Delete PatchList (" + kDownloadFolder + "\\list.txt)"));
  EXPECT_TRUE(NamesIn(kDownloadFolder).empty());
  EXPECT_TRUE(handler_.Errors().empty());
  EXPECT_TRUE(failures_.empty());
}

TEST_F(PatchDownloadTest, ListFailuresEndWithTheirCodes) {
  const std::string list = test::GzipMember("del a.txt\r\n");
  ScriptedReply cut = ScriptedReply::Ok(list);
  cut.cutAfter = list.size() / 2;
  ScriptedReply dropped;
  dropped.dropBeforeReply = true;
  struct Case {
    const char* name;
    std::vector<ScriptedReply> replies;
    int code;
    std::size_t requests;
  };
  const std::vector<Case> cases{
      {"not found", {ScriptedReply::Status(404)}, ERROR_PATCH_LIST_STATUS, 1},
      {"cut in every pass", {cut}, ERROR_PATCH_LIST_INCOMPLETE, 4},
      // No answer at all is no list: tried again like a short pass, never taken for an empty list.
      {"no answer", {dropped}, ERROR_PATCH_LIST_INCOMPLETE, 4},
      {"cut once, then whole", {cut, ScriptedReply::Ok(list)}, 0, 2},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    test::HttpFaultServer server;
    server.Script("/patch/!list.txt.gz", row.replies);
    PatchJobSettings settings;
    settings.installFolder = installFolder_;
    settings.patchListUrl = server.Url("/patch/!list.txt.gz");
    settings.downloadFolder = kDownloadFolder;
    test::RecordingProgress handler;
    CPatchDownload job(settings, &handler);
    std::vector<int> failures;
    JobWindowReplies replies;
    replies.failed = [&failures](int code) { failures.push_back(code); };
    job.Attach({}, std::move(replies));
    EXPECT_EQ(job.Action(), row.code == 0 ? TRUE : FALSE);
    EXPECT_EQ(server.RequestsFor("/patch/!list.txt.gz").size(), row.requests);
    if (row.code != 0) {
      EXPECT_EQ(handler.Errors(), (std::vector<std::pair<int, std::string>>{{row.code, ""}}));
      EXPECT_EQ(failures, std::vector<int>{row.code});
      EXPECT_EQ(job.GetState(), WORK_END);
    }
    EXPECT_TRUE(NamesIn(kDownloadFolder).empty());
  }
}

TEST_F(PatchDownloadTest, AServerThatIsNotThereEndsWith603AfterItsReconnections) {
  PatchJobSettings settings;
  settings.patchListUrl = "http://127.0.0.1:1/patch/!list.txt.gz";
  settings.downloadFolder = kDownloadFolder;
  test::RecordingProgress handler;
  CPatchDownload job(settings, &handler);
  test::CapturedLog log;
  EXPECT_EQ(job.Action(), FALSE);
  EXPECT_EQ(job.ListErrorCode(), ERROR_PATCH_LIST_NOT_OPENED);
  EXPECT_TRUE(log.Contains("ReConnection(iCount : 49,"));
  EXPECT_FALSE(log.Contains("ReConnection(iCount : 50,"));
}

TEST_F(PatchDownloadTest, AFileThatStillDiffersAfterItsCommandEndsWith612AndItsDetail) {
  PlaceFile("done.txt", "old", test::Time(2010, 1, 1, 0, 0, 0));
  PlaceFile("sized.txt", "12345", test::Time(2010, 1, 1, 0, 0, 0));
  struct Case {
    const char* line;
    const char* text;
  };
  for (const Case& row : {Case{"file 2014/11/05 09:30:00 7 missing.txt", "File: missing.txt\nSize: Unknown (7)"},
                          Case{"file 2014/11/05 09:30:00 9 sized.txt", "File: sized.txt\nSize: 5 (9)"}}) {
    SCOPED_TRACE(row.line);
    test::RecordingProgress handler;
    failures_.clear();
    ServeList(std::string("del done.txt\r\n") + row.line + "\r\n");
    PatchJobSettings settings;
    settings.installFolder = installFolder_;
    settings.patchListUrl = server_.Url("/patch/!list.txt.gz");
    settings.downloadFolder = kDownloadFolder;
    CPatchDownload job(settings, &handler);
    JobWindowReplies replies;
    replies.failed = [this](int code) { failures_.push_back(code); };
    job.Attach({}, std::move(replies));
    EXPECT_EQ(job.Action(), FALSE);
    EXPECT_EQ(handler.Errors(), (std::vector<std::pair<int, std::string>>{{ERROR_PATCH_FAILED, row.text}}));
    EXPECT_EQ(failures_, std::vector<int>{ERROR_PATCH_FAILED});
    // The command before it did its work; the decoded list is gone.
    EXPECT_FALSE(host::PathExists(InstallPath("done.txt")));
    EXPECT_TRUE(NamesIn(kDownloadFolder).empty());
  }
}

TEST_F(PatchDownloadTest, AFailingDownloadEndsWith602AndTheFileName) {
  ServeList("gz 2014/11/05 09:30:00 5 5 data\\world.pak\r\n");
  auto job = Job();
  EXPECT_EQ(job->Action(), FALSE);
  EXPECT_EQ(handler_.Errors(),
            (std::vector<std::pair<int, std::string>>{{ERROR_PATCH_COMMAND, "File: world.pak"}}));
  EXPECT_EQ(failures_, std::vector<int>{ERROR_PATCH_COMMAND});
}

TEST_F(PatchDownloadTest, AListWithoutBytesShowsAFullBar) {
  PlaceFile("old.txt", "x", test::Time(2010, 1, 1, 0, 0, 0));
  ServeList("del old.txt\r\n");
  auto job = Job();
  EXPECT_EQ(job->Action(), TRUE);
  EXPECT_FALSE(host::PathExists(InstallPath("old.txt")));
  EXPECT_EQ(handler_.m_nStage, STATUS_CLOSE);
  EXPECT_EQ(handler_.m_nTotal, 100u);
  EXPECT_EQ(handler_.m_nDone, 100u);
  EXPECT_EQ(handler_.m_nStepTotal, 100u);
  EXPECT_EQ(handler_.m_nStepDone, 100u);
}

TEST_F(PatchDownloadTest, AStopDuringADownloadEndsTheJobWithinASecondAndKeepsTheOldFile) {
  PlaceFile("data\\world.pak", "old world", test::Time(2010, 1, 1, 0, 0, 0));
  // Bytes that do not compress, so the member is as long as the file and takes seconds to trickle.
  std::string content(200000, '\0');
  std::uint32_t state = 12345;
  for (char& c : content) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  const std::string member = test::GzipMember(content);
  ServeList("gz 2014/11/05 09:30:00 " + std::to_string(content.size()) + " " +
            std::to_string(member.size()) + " data\\world.pak\r\n");
  ScriptedReply slow = ScriptedReply::Ok(member);
  slow.honourRange = true;
  slow.trickleBytes = 64;
  slow.trickleInterval = 50ms;
  server_.Script("/patch/data/world.pak.gz", slow);

  auto job = Job();
  std::thread runner([&] { job->Action(); });
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (handler_.m_nStepDone == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  const auto asked = std::chrono::steady_clock::now();
  stop_.request_stop();
  runner.join();
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
  EXPECT_EQ(job->GetState(), WORK_END);
  // A stop is the user's, not a failure: nothing is reported and the old file is whole.
  EXPECT_TRUE(handler_.Errors().empty());
  EXPECT_TRUE(failures_.empty());
  EXPECT_TRUE(ReadFile(InstallPath("data\\world.pak")) == "old world");
}

}  // namespace
}  // namespace veliro
