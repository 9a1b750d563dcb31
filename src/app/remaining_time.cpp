#include "app/remaining_time.h"

#include <cstdio>

namespace veliro {

std::string RemainingTimeText(std::chrono::nanoseconds elapsed, int position, int lower, int upper) {
  // The estimate works in 100-nanosecond units and 1/256 per cent, as the bar always did. The
  // stretched time overflows 64 bits once the bar is a little over a year old (sooner while it
  // has barely moved); 128 bits hold it for any elapsed time.
  __extension__ using Wide = __int128;
  const std::int64_t elapsedTicks = elapsed.count() / 100;
  Wide remainingTicks = 0;
  if (upper > lower) {
    const std::int64_t done = static_cast<std::int64_t>(position - lower) * 25600 / (upper - lower);
    if (done > 0) remainingTicks = static_cast<Wide>(elapsedTicks) * 25600 / done - elapsedTicks;
  }
  if (remainingTicks < 0) remainingTicks = 0;
  const int seconds = static_cast<int>(remainingTicks / 10'000'000 % 86400);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  return text;
}

}  // namespace veliro
