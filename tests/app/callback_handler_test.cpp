/*
 * Tests how CallBackHandler passes its stage and its error reports to the two functions given at
 * construction, and how the free helpers ProgressPercent and IsAllDone read its done and total
 * counters. The callbacks are plain functions, so they record into the fixture's Seen through
 * g_seen. SetUp points g_seen at the fixture and TearDown clears it, so a callback may only fire
 * while a fixture is alive.
 */
#include "app/callback_handler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace veliro {
namespace {

struct Seen {
  std::vector<int> stages;
  std::vector<std::pair<int, std::string>> errors;
};
// Global because the callbacks are bare function pointers with nothing that could carry the
// recorder. It is valid only between SetUp and TearDown.
Seen* g_seen = nullptr;

// Reads m_nStage when it is called, so what it records is whatever the test set just before
// Notify.
void OnStatus(CActionManager*, CallBackHandler* handler) { g_seen->stages.push_back(handler->m_nStage); }
void OnError(CActionManager*, ERROR_RECORD* record) {
  g_seen->errors.emplace_back(record->nCode, record->strFile);
}

class CallBackHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override { g_seen = &seen; }
  void TearDown() override { g_seen = nullptr; }
  Seen seen;
};

TEST_F(CallBackHandlerTest, NotifiesWithTheStageTheJobSet) {
  CallBackHandler handler(nullptr, OnStatus, OnError);
  EXPECT_EQ(handler.m_nStage, STATUS_CREATED);
  EXPECT_EQ(handler.m_nBrowserVersion, 6);
  handler.m_nStage = STATUS_STARTED;
  handler.Notify();
  handler.m_nStage = STATUS_CLOSE;
  handler.Notify();
  EXPECT_EQ(seen.stages, (std::vector<int>{STATUS_STARTED, STATUS_CLOSE}));
}

// The second report gives no file and records an empty string, so the handler keeps nothing from
// the earlier report.
TEST_F(CallBackHandlerTest, ErrorReportsCarryCodeAndFileAndANewReportForgetsAnOldFile) {
  CallBackHandler handler(nullptr, OnStatus, OnError);
  EXPECT_EQ(handler.ErrorRecord(), nullptr);
  handler.ReportError(404, "C:\\Game\\data.pak");
  handler.ReportError(612);
  ASSERT_EQ(seen.errors.size(), 2u);
  EXPECT_EQ(seen.errors[0], (std::pair<int, std::string>{404, "C:\\Game\\data.pak"}));
  EXPECT_EQ(seen.errors[1], (std::pair<int, std::string>{612, ""}));
}

TEST_F(CallBackHandlerTest, WithoutNotificationsNothingIsCalledOrRecorded) {
  // With null callbacks, Notify and ReportError call nothing, and no record is kept even after a
  // report.
  CallBackHandler handler(nullptr, nullptr, nullptr);
  handler.Notify();
  handler.ReportError(800);
  EXPECT_EQ(handler.ErrorRecord(), nullptr);
  EXPECT_TRUE(seen.stages.empty());
  EXPECT_TRUE(seen.errors.empty());
}

// A total of 0 gives 0 whatever is done, and done above total is held at 100. kMax/2 of kMax is
// just under one half and gives 49, so the result is truncated and huge counts do not overflow.
TEST(ProgressPercent, CountsDoneAgainstTotalAndNeverPassesAHundred) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  struct Row {
    std::uint64_t done, total;
    int percent;
  };
  for (const Row& row : {Row{0, 0, 0}, Row{5, 0, 0}, Row{0, 10, 0}, Row{1, 3, 33}, Row{10, 10, 100},
                         Row{15, 10, 100}, Row{kMax / 2, kMax, 49}, Row{kMax, kMax, 100}}) {
    EXPECT_EQ(ProgressPercent(row.done, row.total), row.percent) << row.done << "/" << row.total;
  }
}

// A total of 0 is never all done, even with work counted; otherwise done at or above total is.
TEST(IsAllDone, NeedsWorkAndAllOfItDone) {
  struct Row {
    std::uint64_t done, total;
    bool allDone;
  };
  for (const Row& row : {Row{0, 0, false}, Row{3, 0, false}, Row{9, 10, false}, Row{10, 10, true},
                         Row{11, 10, true}}) {
    CallBackHandler handler(nullptr, nullptr, nullptr);
    handler.m_nDone = row.done;
    handler.m_nTotal = row.total;
    EXPECT_EQ(IsAllDone(handler), row.allDone) << row.done << "/" << row.total;
  }
}

}  // namespace
}  // namespace veliro
