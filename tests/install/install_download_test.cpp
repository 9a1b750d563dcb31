// The package download job against the fault server: what it continues, what it starts afresh,
// how it ends when asked to stop, and a partial file beyond 4 GiB.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stop_token>
#include <thread>

#include "base/error_codes.h"
#include "base/launcher_folder.h"
#include "install/install_download.h"
#include "platform/files.h"
#include "support/http_fault_server.h"
#include "support/recording_progress.h"
#include "support/temp_folder.h"

namespace veliro {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// FILETIME counts 100-nanosecond ticks, so an hour is 3,600 × 10,000,000 = 36,000,000,000 ticks. A
// row aged 30 hours therefore moves the creation time back by 1,080,000,000,000 ticks.
constexpr std::uint64_t kTicksPerHour = 36'000'000'000ULL;

// Builds exactly size bytes by joining the indices with commas and cutting the end, so Body(5) is
// "0,1,2". Because the text changes along its length, a piece written at the wrong offset would
// not match.
std::string Body(std::size_t size) {
  std::string body;
  for (std::size_t index = 0; body.size() < size; ++index) body += std::to_string(index) + ",";
  body.resize(size);
  return body;
}

class InstallDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(prefix_.Host("C:\\Launcher"));
    fs::create_directories(prefix_.Host("C:\\Down"));
    SetLauncherFolder("C:\\Launcher");
    // Game code 201103 is what the fault records in the partial-file test are compared against. A
    // record naming it discards the partial file, and one naming 401107 does not.
    test::TempFolder::WriteHost(prefix_.Host("C:\\Launcher\\config.ini"), "[Registry]\r\nRegistryGameCode=201103\r\n");
  }

  std::unique_ptr<COrluneFile> Target(const std::string& name) {
    auto target = std::make_unique<COrluneFile>();
    target->SetFilePath("C:\\Down\\" + name);
    target->SetUrl(server_.Url("/" + name));
    return target;
  }

  JobOutcome Run(std::vector<std::unique_ptr<COrluneFile>> targets, std::stop_token stop = {}) {
    InstallDownloadJob job(progress_);
    TransferOptions options;
    options.stop = std::move(stop);
    return job.Run(std::move(targets), JobContext{&progress_, options});
  }

  std::vector<std::unique_ptr<COrluneFile>> One(const std::string& name) {
    std::vector<std::unique_ptr<COrluneFile>> targets;
    targets.push_back(Target(name));
    return targets;
  }

  std::optional<std::string> LastRange(const std::string& name) const {
    const auto requests = server_.RequestsFor("/" + name);
    return requests.empty() ? std::nullopt : requests.back().Header("Range");
  }

  test::TempPrefix prefix_;
  test::HttpFaultServer server_;
  test::RecordingProgress progress_;
};

// Each row leaves the first 20,000 of 50,000 body bytes on disk, ages the file and may add a fault
// record. The Range start then shows whether the job continued at 20,000 or began again at 0.
TEST_F(InstallDownloadTest, PartialFilesContinueUnlessStaleOrMarkedByAFaultRecord) {
  struct Case {
    const char* name;
    std::uint64_t ageHours;
    const char* recordAction;    // empty: no error record
    const char* recordGameCode;
    std::uint64_t expectedStart;
  };
  const std::string body = Body(50000);
  const Case cases[] = {
      {"fresh partial continues", 2, "", "", 20000},
      {"23 hours is not a whole day", 23, "", "", 20000},
      {"30 hours old starts afresh", 30, "", "", 0},
      {"install fault of this game starts afresh", 2, "Install", "201103", 0},
      {"download fault of this game starts afresh", 2, "Download", "201103", 0},
      {"fault of another game keeps the file", 2, "Install", "401107", 20000},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const fs::path local = prefix_.Host("C:\\Down\\pack.Gz");
    test::TempFolder::WriteHost(local, body.substr(0, 20000));
    const FILETIME created{host::CurrentFileTime().ticks - row.ageHours * kTicksPerHour};
    // Only the creation time is set, so the 23-hour and 30-hour rows show the job judging age by
    // it. They put the cut-off above 23 hours and at or below 30.
    ASSERT_TRUE(host::SetFileTimes("C:\\Down\\pack.Gz", &created, nullptr, nullptr));
    const fs::path record = prefix_.Host("C:\\Launcher\\VAVezedudoError.ini");
    if (*row.recordAction != '\0') {
      test::TempFolder::WriteHost(record, std::string("[Error]\r\nAction=") + row.recordAction +
                                              "\r\nGameCode=" + row.recordGameCode + "\r\nPackagePath=\r\n");
    }
    test::ScriptedReply reply = test::ScriptedReply::Ok(body);
    reply.honourRange = true;
    server_.Script("/pack.Gz", reply);

    const JobOutcome outcome = Run(One("pack.Gz"));
    EXPECT_TRUE(outcome.succeeded);
    // The range ends at the full length, 50,000, not at the last index, 49,999, in both the
    // resumed and the fresh request.
    EXPECT_EQ(LastRange("pack.Gz"), "bytes=" + std::to_string(row.expectedStart) + "-50000");
    EXPECT_EQ(test::ReadHostFile(local), body);
    // The record is gone after each success, the other-game row included, so no row inherits one.
    EXPECT_FALSE(fs::exists(record));
  }
}

TEST_F(InstallDownloadTest, StopRequestEndsTheJobWithinASecondAndKeepsWhatArrived) {
  const std::string body = Body(400000);
  // The first reply answers the size query with the whole length. The second trickles 1,024 bytes
  // every 20 ms, about 391 chunks or 7.8 seconds for 400,000 bytes, so the stop at 700 ms lands
  // mid-body.
  test::ScriptedReply sizeQuery = test::ScriptedReply::Ok(body);
  test::ScriptedReply slow = sizeQuery;
  slow.honourRange = true;
  slow.trickleBytes = 1024;
  slow.trickleInterval = 20ms;
  server_.Script("/pack.Gz", {sizeQuery, slow});
  std::stop_source stop;
  std::thread stopper([&stop] {
    std::this_thread::sleep_for(700ms);
    stop.request_stop();
  });
  const auto started = std::chrono::steady_clock::now();
  const JobOutcome outcome = Run(One("pack.Gz"), stop.get_token());
  const auto stoppedAfter = std::chrono::steady_clock::now() - started;
  // Joined before the checks, because a std::thread destroyed while still joinable calls
  // std::terminate, and the lambda holds stop by reference.
  stopper.join();
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_EQ(outcome.errorCode, 0);   // the window is closing: nothing to show
  EXPECT_LT(stoppedAfter, 1700ms);
  const std::string kept = test::ReadHostFile(prefix_.Host("C:\\Down\\pack.Gz"));
  EXPECT_GT(kept.size(), 0u);
  EXPECT_EQ(kept, body.substr(0, kept.size()));
}

TEST_F(InstallDownloadTest, PartialFileBeyondFourGibContinuesFromItsTrueSize) {
  // 4 GiB plus 5 is 4,294,967,301 bytes. A size held in 32 bits would wrap to 5, and the Range
  // header would show that wrong start.
  constexpr std::uint64_t kPartial = (4ULL << 30) + 5;
  const fs::path local = prefix_.Host("C:\\Down\\big.Gz");
  {
    std::ofstream file(local, std::ios::binary);
    // Seeking to the last offset and writing one byte makes the file exactly kPartial bytes long
    // while writing only the marker 'p'.
    file.seekp(static_cast<std::streamoff>(kPartial - 1));
    file.put('p');
  }
  test::ScriptedReply sizeQuery;
  sizeQuery.length = test::ScriptedReply::Length::Declared;
  sizeQuery.declaredLength = kPartial + 5;
  test::ScriptedReply rest = test::ScriptedReply::Status(206, "ABCDE");
  rest.headers.emplace_back("Content-Range", "bytes " + std::to_string(kPartial) + "-" +
                                                 std::to_string(kPartial + 4) + "/" + std::to_string(kPartial + 5));
  server_.Script("/big.Gz", {sizeQuery, rest});

  const JobOutcome outcome = Run(One("big.Gz"));
  EXPECT_TRUE(outcome.succeeded);
  EXPECT_EQ(LastRange("big.Gz"), "bytes=" + std::to_string(kPartial) + "-" + std::to_string(kPartial + 5));
  ASSERT_EQ(fs::file_size(local), kPartial + 5);
  std::ifstream file(local, std::ios::binary);
  file.seekg(static_cast<std::streamoff>(kPartial - 1));
  // Reading from one byte before the old end checks that the marker survived and that the five new
  // bytes follow it directly.
  std::string tail(6, '\0');
  file.read(tail.data(), 6);
  EXPECT_EQ(tail, "pABCDE");
  fs::remove(local);
}

TEST_F(InstallDownloadTest, FailuresEndWithTheirCodes) {
  struct Case {
    const char* name;
    std::vector<test::ScriptedReply> replies;
    int expectedCode;
  };
  test::ScriptedReply cut = test::ScriptedReply::Ok(Body(30000));
  cut.honourRange = true;
  cut.cutAfter = 1000;
  const Case cases[] = {
      {"no size", {test::ScriptedReply::Status(404)}, ERROR_NO_FILE_SIZE},
      {"range status that cannot be read", {test::ScriptedReply::Ok(Body(30000)), [] {
                                              test::ScriptedReply dropped;
                                              dropped.dropBeforeReply = true;
                                              return dropped;
                                            }()},
       ERROR_RANGE_REQUEST},
      {"body cut", {test::ScriptedReply::Ok(Body(30000)), cut}, ERROR_RANGE_BODY},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Each row begins with no partial file, so bytes kept by an earlier row cannot change the next
    // row's request.
    fs::remove(prefix_.Host("C:\\Down\\pack.Gz"));
    server_.Script("/pack.Gz", row.replies);
    EXPECT_EQ(Run(One("pack.Gz")).errorCode, row.expectedCode);
  }
  EXPECT_EQ(Run({}).errorCode, ERROR_QUEUE_EMPTY);
}

}  // namespace
}  // namespace veliro
