#include "app/remaining_time.h"

#include <gtest/gtest.h>

namespace veliro {
namespace {

using std::chrono::hours;
using std::chrono::minutes;

TEST(RemainingTime, StretchesTheElapsedTimeByWhatIsLeft) {
  EXPECT_EQ(RemainingTimeText(minutes(10), 0, 0, 100), "00:00:00");
  EXPECT_EQ(RemainingTimeText(minutes(10), 50, 0, 100), "00:10:00");
  EXPECT_EQ(RemainingTimeText(minutes(10), 100, 0, 100), "00:00:00");
  EXPECT_EQ(RemainingTimeText(minutes(30), 25, 0, 100), "01:30:00");
  // Whole days are dropped: 25 hours shows as one.
  EXPECT_EQ(RemainingTimeText(hours(25), 50, 0, 100), "01:00:00");
  EXPECT_EQ(RemainingTimeText(minutes(1), 10, 10, 10), "00:00:00");
  // A bar left open for 500 days: the stretched time passes 64 bits and still shows its hours.
  EXPECT_EQ(RemainingTimeText(hours(500 * 24 + 5), 50, 0, 100), "05:00:00");
  EXPECT_EQ(RemainingTimeText(hours(500 * 24 + 1), 1, 0, 100), "03:00:00");
}

}  // namespace
}  // namespace veliro
