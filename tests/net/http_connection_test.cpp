// Small bodies fetched whole into memory, or their first block into an open file.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "net/http_connection.h"
#include "net_test_support.h"
#include "support/http_fault_server.h"

namespace veliro {
namespace {

using test::ScriptedReply;

// One row holds the scripted reply, the expected result, the text left afterwards and a log line
// that must appear. The log line is empty when none is checked.
struct TextCase {
  const char* name;
  ScriptedReply reply;
  bool succeeds;
  std::string text;
  std::string logLine;
};

ScriptedReply WithLength(ScriptedReply reply, ScriptedReply::Length length, std::uint64_t declared = 0) {
  reply.length = length;
  reply.declaredLength = declared;
  return reply;
}

ScriptedReply CutAfter(ScriptedReply reply, std::size_t bytes) {
  reply.cutAfter = bytes;
  return reply;
}

// The text starts as "previous", and every failing row expects it empty afterwards, so a failure
// clears it.
TEST(HttpConnectionTest, TextTable) {
  const std::string longText = test::PatternBody(10000);
  // A missing or zero length fails, as does one above kHttpConnectionMaxLength or a body shorter
  // than its length. A longer body is cut to its length ("abcdefgh" with length 5 gives "abcde"),
  // and a zero byte ends the text.
  const std::vector<TextCase> cases = {
      {"plain text", ScriptedReply::Ok("[Launcher]\r\nVersion=1.0.0.6\r\n"), true, "[Launcher]\r\nVersion=1.0.0.6\r\n",
       "ReadData & WriteData Success."},
      {"text longer than one block", ScriptedReply::Ok(longText), true, longText, "End."},
      {"a zero byte ends the text", ScriptedReply::Ok(std::string("abc\0def", 7)), true, "abc", ""},
      {"no Content-Length", WithLength(ScriptedReply::Ok("abc"), ScriptedReply::Length::Absent), false, "",
       "dwFileSize Error(12150)."},
      {"empty body", ScriptedReply::Ok(""), false, "", "dwFileSize Error("},
      {"length above the cap is not allocated",
       WithLength(ScriptedReply::Ok(""), ScriptedReply::Length::Declared, kHttpConnectionMaxLength + 1), false, "",
       "dwFileSize Error(8)."},
      // A configuration is a few kilobytes; megabytes are a server's fault, not a text to keep.
      {"a body of megabytes is refused", ScriptedReply::Ok(std::string(2 * 1024 * 1024, 'x')), false, "",
       "dwFileSize Error(8)."},
      {"body shorter than its length", CutAfter(ScriptedReply::Ok(longText), 5000), false, "",
       "InternetReadFile Error(12030)."},
      {"body longer than its length is cut to it",
       WithLength(ScriptedReply::Ok("abcdefgh"), ScriptedReply::Length::Declared, 5), true, "abcde", ""},
      {"status other than 200", ScriptedReply::Status(404, "missing"), false, "", "QueryInfoStatusCode Error("},
  };
  // Each row gets its own server and log, so requests and log lines never carry over. Exactly one
  // request per row shows that nothing is retried.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::HttpFaultServer server;
    test::CapturedLog log;
    server.Script("/config.ini", c.reply);
    std::string text = "previous";

    EXPECT_EQ(HttpConnection(text, server.Url("/config.ini"), test::FastOptions()), c.succeeds);
    // Compared whole but not printed: a wrong text of megabytes would drown the report.
    EXPECT_EQ(text.size(), c.text.size());
    EXPECT_TRUE(text == c.text) << text.substr(0, 80);
    EXPECT_TRUE(log.Contains("Start.")) << log.Text();
    if (!c.logLine.empty()) {
      EXPECT_TRUE(log.Contains(c.logLine)) << log.Text();
    }
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].Header("User-Agent"), "VeliroOnlineLauncher");
  }
}

TEST(HttpConnectionTest, FollowsRedirectsAndReportsUnreachableServers) {
  test::HttpFaultServer server;
  test::CapturedLog log;
  // The page moved to answers late, so that a redirect taken for the answer would show.
  ScriptedReply slowTarget = ScriptedReply::Ok("moved=1");
  slowTarget.delay = std::chrono::milliseconds(300);
  server.Script("/new/config.ini", slowTarget);
  std::string text;
  // Any 3xx that names a Location is followed, so its status must not stand for the answer.
  for (const int code : {302, 300, 306}) {
    SCOPED_TRACE(code);
    ScriptedReply moved = ScriptedReply::Status(code, "see elsewhere");
    moved.headers = {{"Location", server.Url("/new/config.ini")}};
    server.Script("/old/config.ini", moved);
    // Each of 302, 300 and 306 with a Location is followed to the slow page, and that page's text
    // is returned.
    EXPECT_TRUE(HttpConnection(text, server.Url("/old/config.ini"), test::FastOptions()));
    EXPECT_EQ(text, "moved=1");
  }
  // Without a place to go the redirect is the answer.
  ScriptedReply nowhere = ScriptedReply::Status(302, "see elsewhere");
  // A Location of only a space counts as nowhere to go, so the 302 is taken as the answer and
  // fails on its status.
  nowhere.headers = {{"Location", " "}};
  server.Script("/old/config.ini", nowhere);
  EXPECT_FALSE(HttpConnection(text, server.Url("/old/config.ini"), test::FastOptions()));
  EXPECT_TRUE(log.Contains("QueryInfoStatusCode Error(")) << log.Text();

  EXPECT_FALSE(HttpConnection(text, test::RefusedUrl(), test::FastOptions()));
  EXPECT_TRUE(log.Contains("OpenURL Error(12029).")) << log.Text();
}

// result is the call's return value: the bytes written for the first block, -1 for a bad status or
// body, and 0 when the status could not be queried.
struct FirstBlockCase {
  const char* name;
  ScriptedReply reply;
  int result;
  std::size_t written;  // bytes of the body found in the file
  std::string logLine;
};

TEST(HttpConnectionReadFileTest, FirstBlockTable) {
  // 20 KiB is longer than the 8,192-byte first block, so the long row shows that the rest is not
  // written.
  const std::string body = test::PatternBody(20 * 1024);
  ScriptedReply silent;
  silent.dropBeforeReply = true;
  const std::vector<FirstBlockCase> cases = {
      {"only the first block of a long body", ScriptedReply::Ok(body), 8192, 8192, "szStatus(200)."},
      {"a short body whole", ScriptedReply::Ok(body.substr(0, 300)), 300, 300, "End."},
      {"status other than 200", ScriptedReply::Status(404, "missing"), -1, 0, "szStatus(404) Error("},
      {"no answer: the status cannot be queried", silent, 0, 0, "HttpQueryInfo Error(12152)."},
      {"empty body", ScriptedReply::Ok(""), -1, 0, "dwBytes Error("},
      {"body dropped before its first byte", CutAfter(ScriptedReply::Ok(body), 0), -1, 0,
       "InternetReadFile Error(12030)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::HttpFaultServer server;
    test::CapturedLog log;
    server.Script("/launcherdata.xml", c.reply);
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);

    EXPECT_EQ(HttpConnectionReadFile(file.get(), server.Url("/launcherdata.xml"), test::FastOptions()), c.result);
    // Flushing and rewinding lets the same FILE read back what the call wrote through it.
    std::fflush(file.get());
    std::rewind(file.get());
    // The buffer is one byte longer than the body, so any extra bytes in the file would make the
    // comparison fail.
    std::string written(body.size() + 1, '\0');
    written.resize(std::fread(written.data(), 1, written.size(), file.get()));
    EXPECT_EQ(written, body.substr(0, c.written));
    EXPECT_TRUE(log.Contains(c.logLine)) << log.Text();
  }
}

// Unlike the in-memory fetch, failing to reach the server returns -1 here, the same value as a bad
// status.
TEST(HttpConnectionReadFileTest, UnreachableServerFails) {
  test::CapturedLog log;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
  EXPECT_EQ(HttpConnectionReadFile(file.get(), test::RefusedUrl(), test::FastOptions()), -1);
  EXPECT_TRUE(log.Contains("hConnect Error(12029).")) << log.Text();
}

}  // namespace
}  // namespace veliro
