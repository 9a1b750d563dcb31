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
}

}  // namespace
}  // namespace veliro
