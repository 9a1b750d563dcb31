#include "app/remaining_time.h"

#include <cstdio>

namespace veliro {

std::string RemainingTimeText(std::chrono::nanoseconds elapsed, int position, int lower, int upper) {
  // The estimate works in 100-nanosecond units and 1/256 per cent, as the bar always did.
  const std::int64_t elapsedTicks = elapsed.count() / 100;
  std::int64_t remainingTicks = 0;
  if (upper > lower) {
    const std::int64_t done = static_cast<std::int64_t>(position - lower) * 25600 / (upper - lower);
    if (done > 0) remainingTicks = elapsedTicks * 25600 / done - elapsedTicks;
  }
  if (remainingTicks < 0) remainingTicks = 0;
  const std::int64_t seconds = (remainingTicks / 10'000'000) % 86400;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return text;
}

}  // namespace veliro
