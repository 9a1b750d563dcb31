// A job's stop request reaches the transfer under way: a stalled or slow body ends within a
// second of the request, a resumable download keeps what arrived for the next run, and a whole-file
// download leaves the file it would have replaced as it was.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stop_token>
#include <string>
#include <thread>

#include "net/http_manager.h"
#include "net/target_transfer.h"
#include "net_test_support.h"
#include "platform/last_error.h"
#include "support/http_fault_server.h"
#include "support/temp_folder.h"

namespace veliro {
namespace {

using test::ScriptedReply;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kBodySize = 4 << 20;
constexpr std::size_t kArrivesFirst = 1 << 20;

// Bodies that never finish on their own within the test: one goes silent after its first MiB, the
// other drips 1 KiB every 50 ms (an hour and more for the whole body).
ScriptedReply Stalled() {
  ScriptedReply reply = ScriptedReply::Ok(test::PatternBody(kBodySize));
  reply.honourRange = true;
  reply.cutAfter = kArrivesFirst;
  reply.stall = std::chrono::seconds(60);
  return reply;
}

ScriptedReply Slow() {
  ScriptedReply reply = ScriptedReply::Ok(test::PatternBody(kBodySize));
  reply.honourRange = true;
  reply.trickleBytes = 1024;
  reply.trickleInterval = std::chrono::milliseconds(50);
  return reply;
}

class StopRequestTest : public ::testing::Test {
 protected:
  StopRequestTest() {
    std::filesystem::create_directories(prefix_.Host("C:\\dl"));
    options_ = test::FastOptions();
    options_.lowSpeedTime = std::chrono::seconds(60);   // only the stop may end these transfers
    options_.stop = stop_.get_token();
  }

  // Runs `transfer` and asks it to stop after `after`; returns how long the transfer took past
  // the request.
  template <typename Transfer>
  Clock::duration StopAfter(std::chrono::milliseconds after, Transfer transfer) {
    Clock::time_point requested;
    std::jthread stopper([&] {
      std::this_thread::sleep_for(after);
      requested = Clock::now();
      stop_.request_stop();
    });
    transfer();
    const Clock::time_point ended = Clock::now();
    stopper.join();
    return ended - requested;
  }

  // Files of the download folder other than `name`: temporary files must not stay behind.
  std::vector<std::string> OtherFiles(const std::string& name) const {
    std::vector<std::string> others;
    for (const auto& entry : std::filesystem::directory_iterator(prefix_.Host("C:\\dl"))) {
      if (entry.path().filename() != name) others.push_back(entry.path().filename().string());
    }
    return others;
  }

  test::TempPrefix prefix_;
  test::HttpFaultServer server_;
  test::CapturedLog log_;
  std::stop_source stop_;
  TransferOptions options_;
};

TEST_F(StopRequestTest, TargetDownloadEndsWithinASecondAndKeepsWhatArrived) {
  for (const auto& [name, reply] : {std::pair{"stalled body", Stalled()}, std::pair{"slow body", Slow()}}) {
    SCOPED_TRACE(name);
    stop_ = std::stop_source();
    options_.stop = stop_.get_token();
    std::filesystem::remove(prefix_.Host("C:\\dl\\client.bin"));
    server_.Script("/client.bin", reply);
    const std::size_t requestsBefore = server_.RequestsFor("/client.bin").size();

    COrluneFile target;
    target.SetFilePath("C:\\dl\\client.bin");
    target.SetUrl(server_.Url("/client.bin"));
    target.SetTotalSize(kBodySize);
    BOOL result = TRUE;
    const auto late = StopAfter(std::chrono::milliseconds(700), [&] { result = TargetDownload(target, nullptr, options_); });

    EXPECT_FALSE(result);
    EXPECT_LT(late, std::chrono::seconds(1));
    // What arrived stays for a resume; a later pass, which would start afresh, never began.
    const std::string kept = test::ReadHostFile(prefix_.Host("C:\\dl\\client.bin"));
    EXPECT_GT(kept.size(), 0u);
    EXPECT_EQ(kept, test::PatternBody(kBodySize).substr(0, kept.size()));
    EXPECT_EQ(server_.RequestsFor("/client.bin").size(), requestsBefore + 1);
    EXPECT_TRUE(OtherFiles("client.bin").empty());
  }
}

TEST_F(StopRequestTest, WholeFileDownloadEndsWithinASecondAndLeavesTheOldFile) {
  for (const auto& [name, reply] : {std::pair{"stalled body", Stalled()}, std::pair{"slow body", Slow()}}) {
    SCOPED_TRACE(name);
    stop_ = std::stop_source();
    options_.stop = stop_.get_token();
    std::ofstream(prefix_.Host("C:\\dl\\launcher.exe"), std::ios::binary | std::ios::trunc) << "the old launcher";
    server_.Script("/launcher.exe", reply);

    CHttpManager manager(options_);
    BOOL result = TRUE;
    const auto late = StopAfter(std::chrono::milliseconds(700), [&] {
      result = manager.Download(server_.Url("/launcher.exe"), "C:\\dl\\launcher.exe");
    });

    EXPECT_FALSE(result);
    EXPECT_LT(late, std::chrono::seconds(1));
    EXPECT_EQ(test::ReadHostFile(prefix_.Host("C:\\dl\\launcher.exe")), "the old launcher");
    EXPECT_TRUE(OtherFiles("launcher.exe").empty());
  }
}

TEST_F(StopRequestTest, AStopBeforeTheConnectionEndsTheReconnectionsAtOnce) {
  // Nothing listens there: without the stop, twenty reconnections would follow.
  stop_.request_stop();
  COrluneFile target;
  target.SetFilePath("C:\\dl\\client.bin");
  target.SetUrl(test::RefusedUrl());
  target.SetTotalSize(10);
  const auto started = Clock::now();
  EXPECT_FALSE(TargetDownload(target, nullptr, options_));
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(1));
}

}  // namespace
}  // namespace veliro
