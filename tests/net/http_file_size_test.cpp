// Size queries with their error codes, and the self-update downloader.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "net/http_file_size.h"
#include "net/http_manager.h"
#include "net_test_support.h"
#include "support/http_fault_server.h"
#include "support/temp_folder.h"

namespace veliro {
namespace {

using test::ScriptedReply;

struct SizeCase {
  const char* name;
  ScriptedReply reply;
  BOOL succeeds;
  std::uint64_t size;  // the size output afterwards (it starts at 77)
  DWORD errorCode;     // the error output afterwards (it starts at 0)
  std::string logLine;
};

// Failing rows expect size 77, its starting value, so a failed query leaves the size untouched and
// sets only the error code.
TEST(HttpGetFileSizeTest, Table) {
  // 5,368,709,120 bytes is 5 GiB. Kept in 32 bits it would wrap to 1,073,741,824, so this row
  // checks the full 64-bit size.
  ScriptedReply huge = ScriptedReply::Ok("");
  huge.length = ScriptedReply::Length::Declared;
  huge.declaredLength = 5'368'709'120ull;
  // A 200 with no Content-Length succeeds with size 0 rather than failing.
  ScriptedReply unsized = ScriptedReply::Ok("abc");
  unsized.length = ScriptedReply::Length::Absent;
  ScriptedReply silent;
  silent.dropBeforeReply = true;
  const std::vector<SizeCase> cases = {
      {"length of a small file", ScriptedReply::Ok("12345"), TRUE, 5, 0, "HTTP_QUERY_CONTENT_LENGTH : 5"},
      {"length above 4 GiB", huge, TRUE, 5'368'709'120ull, 0, "HTTP_QUERY_CONTENT_LENGTH : 5368709120"},
      {"no length counts as 0", unsized, TRUE, 0, 0, "end."},
      {"status other than 200", ScriptedReply::Status(404), FALSE, 77, HTTP_SIZE_BAD_STATUS, "szStatus(404) Error("},
      {"no answer", silent, FALSE, 77, HTTP_SIZE_NO_STATUS, "HttpQueryInfo Error(12152)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::HttpFaultServer server;
    test::CapturedLog log;
    server.Script("/setup.zip", c.reply);
    std::uint64_t size = 77;
    DWORD errorCode = 0;

    EXPECT_EQ(HttpGetFileSize(server.Url("/setup.zip"), size, errorCode, test::FastOptions()), c.succeeds);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(errorCode, c.errorCode);
    EXPECT_TRUE(log.Contains(c.logLine)) << log.Text();
    // A bad status or a silent server is not retried. Only a failed connection is, as the next
    // test shows.
    EXPECT_FALSE(log.Contains("ReConnection"));
  }
}

// A refused connection is logged as ReConnection twenty times, the last numbered 19 with the
// connection error, before the call fails with HTTP_SIZE_NOT_OPENED.
TEST(HttpGetFileSizeTest, UnreachableServerIsRetriedTwentyTimes) {
  test::CapturedLog log;
  std::uint64_t size = 0;
  DWORD errorCode = 0;
  EXPECT_FALSE(HttpGetFileSize(test::RefusedUrl(), size, errorCode, test::FastOptions()));
  EXPECT_EQ(errorCode, HTTP_SIZE_NOT_OPENED);
  EXPECT_EQ(log.Count("ReConnection(iCount : "), 20u);
  EXPECT_TRUE(log.Contains("ReConnection(iCount : 19, GetLastError : 12029)")) << log.Text();
  EXPECT_TRUE(log.Contains("hConnect Error(12029).")) << log.Text();
}

class HttpManagerTest : public ::testing::Test {
 protected:
  // Creates C:\Launcher\Temp so the download's target folder exists before any row runs.
  HttpManagerTest() { std::filesystem::create_directories(prefix_.Host("C:\\Launcher\\Temp")); }
  bool LocalExists() const { return std::filesystem::exists(prefix_.Host(kLocal)); }

  static constexpr const char* kLocal = "C:\\Launcher\\Temp\\resSEA.dll";
  test::TempPrefix prefix_;
  test::HttpFaultServer server_;
};

struct ManagerCase {
  const char* name;
  ScriptedReply reply;
  BOOL succeeds;
  std::optional<std::string> fileAfter;  // nullopt: no file
};

// Failing rows expect no file, so a failed download leaves nothing at the target. A body longer
// than its declared 10 bytes keeps only those 10.
TEST_F(HttpManagerTest, DownloadTable) {
  const std::string body = test::PatternBody(50000);
  ScriptedReply unsized = ScriptedReply::Ok(body);
  unsized.length = ScriptedReply::Length::Absent;
  ScriptedReply cut = ScriptedReply::Ok(body);
  cut.cutAfter = 20000;
  ScriptedReply overlong = ScriptedReply::Ok(body);
  overlong.length = ScriptedReply::Length::Declared;
  overlong.declaredLength = 10;
  // The server ends the body before its length: the download fails instead of waiting for more.
  ScriptedReply shortBody = ScriptedReply::Ok(body);
  shortBody.length = ScriptedReply::Length::Declared;
  shortBody.declaredLength = 60000;
  const std::vector<ManagerCase> cases = {
      {"whole file", ScriptedReply::Ok(body), TRUE, body},
      {"empty file", ScriptedReply::Ok(""), TRUE, ""},
      {"no Content-Length", unsized, FALSE, std::nullopt},
      {"status other than 200", ScriptedReply::Status(404, "missing"), FALSE, std::nullopt},
      {"dropped body", cut, FALSE, std::nullopt},
      {"body longer than its length", overlong, TRUE, body.substr(0, 10)},
      {"body shorter than its length", shortBody, FALSE, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is removed before each row, so a file left by an earlier successful row is not
    // taken for this row's result.
    std::filesystem::remove(prefix_.Host(kLocal));
    server_.Script("/update/resSEA.dll", c.reply);
    // A new manager per row shares the one server, so back() is the request this row made.
    CHttpManager manager(test::FastOptions());

    EXPECT_EQ(manager.Download(server_.Url("/update/resSEA.dll"), kLocal), c.succeeds);
    ASSERT_EQ(LocalExists(), c.fileAfter.has_value());
    if (c.fileAfter) {
      EXPECT_EQ(test::ReadHostFile(prefix_.Host(kLocal)), *c.fileAfter);
    }
    // The manager sends its own agent, HttpReader/1.0, rather than the launcher's.
    EXPECT_EQ(server_.Requests().back().Header("User-Agent"), "HttpReader/1.0");
  }
}

// Request sends the caller's agent and succeeds for a 200 with a length, while a 404 and a refused
// port both fail.
TEST_F(HttpManagerTest, RequestNeedsStatus200AndALength) {
  server_.Script("/ok", ScriptedReply::Ok("abc"));
  server_.Script("/missing", ScriptedReply::Status(404));
  CHttpManager manager(test::FastOptions());
  EXPECT_TRUE(manager.Request(server_.Url("/ok"), "Agent/2"));
  EXPECT_EQ(server_.Requests().back().Header("User-Agent"), "Agent/2");
  EXPECT_FALSE(manager.Request(server_.Url("/missing"), "Agent/2"));
  EXPECT_FALSE(manager.Request(test::RefusedUrl(), "Agent/2"));
}

}  // namespace
}  // namespace veliro
