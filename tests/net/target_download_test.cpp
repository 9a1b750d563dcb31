// Resumable downloads into a download target against the scripted server: what is asked for
// (the Range header of every request) and what ends up on disk.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "net/target_transfer.h"
#include "net_test_support.h"
#include "support/http_fault_server.h"
#include "support/temp_folder.h"

namespace veliro {
namespace {

using test::ScriptedReply;

constexpr const char* kPath = "/files/client.bin";
constexpr const char* kLocal = "C:\\dl\\client.bin";

// A function-local static, so every case and every comparison uses the same 20,000 pattern bytes.
const std::string& Body() {
  static const std::string body = test::PatternBody(20000);
  return body;
}

// Answers a Range request from its offset. With cutAfter set, the body stops after that many
// bytes, as in the 9000-byte case whose log shows dwTotalSize(9000).
ScriptedReply Ranged(std::optional<std::size_t> cutAfter = std::nullopt) {
  ScriptedReply reply = ScriptedReply::Ok(Body());
  reply.honourRange = true;
  reply.cutAfter = cutAfter;
  return reply;
}

// Records what TargetDownload reports. BlockReceived carries the running file size and the size of
// one block. Notify is the paced notice, so its snapshot holds the figures the listener last saw.
class RecordingProgress : public DownloadProgress {
 public:
  void SetCurrentFileSize(std::uint64_t size) override { fileSize = size; }
  void BlockReceived(std::uint64_t fileBytes, std::uint64_t blockBytes) override {
    lastFileBytes = fileBytes;
    receivedBytes += blockBytes;
    ++blocks;
  }
  void Notify() override {
    ++notifications;
    notifiedFileBytes = lastFileBytes;
    notifiedReceivedBytes = receivedBytes;
  }

  std::uint64_t fileSize = 0;
  std::uint64_t lastFileBytes = 0;
  std::uint64_t receivedBytes = 0;
  int blocks = 0;
  int notifications = 0;
  // The figures the listener saw at the last notice.
  std::uint64_t notifiedFileBytes = 0;
  std::uint64_t notifiedReceivedBytes = 0;
};

class TargetDownloadTest : public ::testing::Test {
 protected:
  TargetDownloadTest() { std::filesystem::create_directories(prefix_.Host("C:\\dl")); }

  void PutLocal(const std::optional<std::string>& content) {
    if (content) std::ofstream(prefix_.Host(kLocal), std::ios::binary) << *content;
  }
  std::optional<std::string> Local() const {
    if (!std::filesystem::exists(prefix_.Host(kLocal))) return std::nullopt;
    return test::ReadHostFile(prefix_.Host(kLocal));
  }
  COrluneFile& Target(std::uint64_t expected) {
    target_.SetFilePath(kLocal);
    target_.SetUrl(server_.Url(kPath));
    target_.SetTotalSize(expected);
    return target_;
  }

  test::TempPrefix prefix_;
  test::HttpFaultServer server_;
  test::CapturedLog log_;
  COrluneFile target_;
};

struct DownloadCase {
  const char* name;
  // The test writes this content to the local path before the download.
  std::optional<std::string> local;  // the partial file before the download; nullopt: none
  // The total size set on the target before the download, which the passes compare the local size
  // against.
  std::uint64_t expected;
  std::vector<ScriptedReply> replies;
  bool succeeds;
  std::string fileAfter;
  std::vector<std::string> ranges;  // the Range header of each request, in order
  std::string logLine;              // a line the log must hold ("" for none)
  // The file ends as `fileAfter` or longer: a received block is kept whole, and how much of the
  // body one block holds is the network's choice.
  bool fileMayBeLonger = false;
};

TEST_F(TargetDownloadTest, PassesTable) {
  const std::string& body = Body();
  // A 206 whose Content-Range starts at 0 while the request asked from 7000. Appending it would
  // corrupt the file, so the pass is dropped and the next one asks again from bytes=0-.
  ScriptedReply wrongRange = ScriptedReply::Ok(body);
  wrongRange.status = 206;
  wrongRange.headers = {{"Content-Range", "bytes 0-19999/20000"}};
  // Closes the connection before any reply is written, so the first pass gets no answer.
  ScriptedReply silent;
  silent.dropBeforeReply = true;

  // For example, a 7000-byte partial file asks for bytes=7000- and receives the remaining 13,000
  // bytes. A 404 on every pass gives five bytes=0- requests and a log reporting nReTryCount (4).
  // With 15,000 expected, the file ends at 15,001 bytes or more.
  const std::vector<DownloadCase> cases = {
      {"fresh file", std::nullopt, 20000, {Ranged()}, true, body, {"bytes=0-"}, "HTTP_QUERY_STATUS_CODE : 206"},
      {"partial file is continued from its end", body.substr(0, 7000), 20000, {Ranged()}, true, body,
       {"bytes=7000-"}, ""},
      {"complete file answered 416 is fetched again", body, 20000, {Ranged()}, true, body,
       {"bytes=20000-", "bytes=0-"}, "dwFileSize(20000) == dwTotalSize(0)"},
      {"nothing expected: nothing read", std::nullopt, 0, {Ranged()}, true, "", {"bytes=0-"}, ""},
      {"nothing expected but stale bytes on disk", std::string("stale"), 0, {Ranged()}, true, "",
       {"bytes=5-", "bytes=0-"}, ""},
      {"404 on every pass", std::nullopt, 20000, {ScriptedReply::Status(404, "gone")}, false, "",
       {"bytes=0-", "bytes=0-", "bytes=0-", "bytes=0-", "bytes=0-"}, "nReTryCount (4)."},
      {"dropped body: the next pass starts from empty", std::nullopt, 20000, {Ranged(9000), Ranged()}, true, body,
       {"bytes=0-", "bytes=0-"}, "dwFileSize(20000) == dwTotalSize(9000)"},
      {"dropped continuation: the next pass starts from empty", body.substr(0, 5000), 20000,
       {Ranged(3000), Ranged()}, true, body, {"bytes=5000-", "bytes=0-"}, "InternetReadFile is Error (12030)"},
      {"range ignored: the whole file replaces the partial one", body.substr(0, 7000), 20000,
       {ScriptedReply::Ok(body)}, true, body, {"bytes=7000-"}, ""},
      {"206 from another offset is not appended", body.substr(0, 7000), 20000, {wrongRange, Ranged()}, true, body,
       {"bytes=7000-", "bytes=0-"}, "dwFileSize(20000) == dwTotalSize(0)"},
      {"body longer than expected never passes", std::nullopt, 15000, {ScriptedReply::Ok(body)}, false,
       body.substr(0, 15001), {"bytes=0-", "bytes=0-", "bytes=0-", "bytes=0-", "bytes=0-"},
       "dwFileSize(15000) == dwTotalSize(", true},
      {"no answer: the pass ends", std::nullopt, 20000, {silent, Ranged()}, true, body, {"bytes=0-", "bytes=0-"},
       "Error : 12152"},
  };

  // Each case gets its own server and captured log, so request lists and log lines from earlier
  // cases cannot satisfy later ones.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(prefix_.Host(kLocal));
    test::HttpFaultServer server;
    test::CapturedLog log;
    PutLocal(c.local);
    server.Script(kPath, c.replies);
    COrluneFile target;
    target.SetFilePath(kLocal);
    target.SetUrl(server.Url(kPath));
    target.SetTotalSize(c.expected);

    EXPECT_EQ(TargetDownload(target, nullptr, test::FastOptions()), c.succeeds ? TRUE : FALSE);
    // Whether the download passed or failed, it must leave the target's file closed.
    EXPECT_FALSE(target.IsOpen());
    // Only a lower bound on length is checked, plus that the file is a prefix of the body, because
    // a block is kept whole however the network split it.
    if (c.fileMayBeLonger) {
      const std::string local = Local().value_or("");
      EXPECT_GE(local.size(), c.fileAfter.size());
      EXPECT_TRUE(body.starts_with(local)) << local.size();
    } else {
      EXPECT_EQ(Local(), c.fileAfter);
    }
    std::vector<std::string> ranges;
    for (const auto& request : server.RequestsFor(kPath)) {
      // A request without a Range header shows as "-", so its absence still appears in the
      // compared list.
      ranges.push_back(request.Header("Range").value_or("-"));
      EXPECT_EQ(request.Header("User-Agent"), "Game Launcher");
      EXPECT_EQ(request.Header("Cache-Control"), "no-cache");
    }
    EXPECT_EQ(ranges, c.ranges);
    if (!c.logLine.empty()) {
      EXPECT_TRUE(log.Contains(c.logLine)) << log.Text();
    }
  }
}

// 7000 bytes are already on disk, so 13,000 are received. The last notice must report 20,000 for
// the file and 13,000 for the bytes received.
TEST_F(TargetDownloadTest, AContinuationEndsWithItsExactFiguresReported) {
  PutLocal(Body().substr(0, 7000));
  server_.Script(kPath, Ranged());
  RecordingProgress progress;

  ASSERT_TRUE(TargetDownload(Target(20000), &progress, test::FastOptions()));
  EXPECT_EQ(progress.fileSize, 20000u);
  EXPECT_EQ(progress.notifiedFileBytes, 20000u);
  EXPECT_EQ(progress.notifiedReceivedBytes, 13000u);
  EXPECT_GE(progress.notifications, 1);
}

// A body in many small pieces: every piece moves the counters, but the listener is told at a
// paced rate, first at the start and last with the final figures.
TEST_F(TargetDownloadTest, ManyBlocksAreReportedAtAPacedRate) {
  // 100 bytes every 2 ms makes 200 pieces over about 0.4 s. At least 50 blocks but fewer than a
  // third as many notices shows that notices are paced.
  ScriptedReply slow = Ranged();
  slow.trickleBytes = 100;
  slow.trickleInterval = std::chrono::milliseconds(2);
  server_.Script(kPath, slow);
  RecordingProgress progress;

  ASSERT_TRUE(TargetDownload(Target(20000), &progress, test::FastOptions()));
  EXPECT_EQ(Local(), Body());
  EXPECT_EQ(progress.receivedBytes, 20000u);
  EXPECT_EQ(progress.notifiedFileBytes, 20000u);
  EXPECT_EQ(progress.notifiedReceivedBytes, 20000u);
  EXPECT_GE(progress.blocks, 50);  // the pieces really arrived apart
  EXPECT_GE(progress.notifications, 2);
  EXPECT_LT(progress.notifications, progress.blocks / 3);
}

// The complete local file draws a 416 from the first reply, and the restart from zero then gets a
// 404. The listener hears once, and no bytes are counted.
TEST_F(TargetDownloadTest, A416IsReportedOnce) {
  PutLocal(Body());
  server_.Script(kPath, {Ranged(), ScriptedReply::Status(404)});
  RecordingProgress progress;

  EXPECT_FALSE(TargetDownload(Target(20000), &progress, test::FastOptions()));
  EXPECT_EQ(progress.notifications, 1);
  EXPECT_EQ(progress.receivedBytes, 0u);
}

// A refused connection ends the download without a further pass, so no nReTryCount line is logged.
TEST_F(TargetDownloadTest, UnreachableServerFailsAfterReconnecting) {
  COrluneFile& target = Target(20000);
  target.SetUrl(test::RefusedUrl());
  EXPECT_FALSE(TargetDownload(target, nullptr, test::FastOptions()));
  EXPECT_FALSE(log_.Contains("nReTryCount"));  // no further passes
}

// The local file fails to open before any connection is made, so the server records no request.
TEST_F(TargetDownloadTest, ALocalFileThatCannotBeOpenedEndsTheDownload) {
  server_.Script(kPath, Ranged());
  COrluneFile& target = Target(20000);
  target.SetFilePath("C:\\no such folder\\client.bin");

  EXPECT_FALSE(TargetDownload(target, nullptr, test::FastOptions()));
  EXPECT_TRUE(log_.Contains("Exception Error : ")) << log_.Text();
  EXPECT_TRUE(server_.Requests().empty());
}

// 4000 bytes arrive, then the body stalls for 30 s. The low-speed limit in FastOptions ends that
// pass well under 10 s, and the second reply resumes and completes the file.
TEST_F(TargetDownloadTest, StalledBodyEndsThePassWithinTheLowSpeedLimit) {
  ScriptedReply stalled = Ranged(4000);
  stalled.stall = std::chrono::seconds(30);
  server_.Script(kPath, {stalled, Ranged()});

  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(TargetDownload(Target(20000), nullptr, test::FastOptions()));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(log_.Contains("InternetReadFile is Error (12002)")) << log_.Text();
  EXPECT_EQ(Local(), Body());
}

// A declared Content-Length of 5,368,709,120 is stored whole. A 404, or a reply without
// Content-Length, fails and leaves the preset total of 7 untouched.
TEST_F(TargetDownloadTest, TargetSizeTakesTheContentLength) {
  ScriptedReply huge = ScriptedReply::Ok("");
  huge.length = ScriptedReply::Length::Declared;
  huge.declaredLength = 5'368'709'120ull;  // 5 GiB, more than 32 bits hold
  server_.Script(kPath, huge);
  server_.Script("/missing", ScriptedReply::Status(404));
  ScriptedReply unsized = ScriptedReply::Ok("abc");
  unsized.length = ScriptedReply::Length::Absent;
  server_.Script("/unsized", unsized);

  COrluneFile& target = Target(0);
  ASSERT_TRUE(TargetSize(target, test::FastOptions()));
  EXPECT_EQ(target.GetTotalSize(), 5'368'709'120ull);
  EXPECT_TRUE(log_.Contains("HTTP_QUERY_CONTENT_LENGTH : 5368709120"));

  for (const char* path : {"/missing", "/unsized"}) {
    target.SetUrl(server_.Url(path));
    target.SetTotalSize(7);
    EXPECT_FALSE(TargetSize(target, test::FastOptions())) << path;
    EXPECT_EQ(target.GetTotalSize(), 7u) << path;
  }
}

}  // namespace
}  // namespace veliro
