/*
 * Converts between file times and broken-down UTC calendar fields using std::chrono's civil
 * calendar, passing through Unix seconds from the files layer. It also formats the fields as text.
 * Converting fields to a file time validates every field and returns nullopt rather than a wrong
 * time. Converting a file time to fields drops the sub-second ticks.
 */
#include "patch/system_time.h"

#include <chrono>
#include <cstdio>

#include "platform/files.h"

namespace veliro {

namespace {

// File-time ticks are 100 ns, so there are 10,000,000 per second and 10,000 per millisecond.
constexpr std::int64_t kTicksPerSecond = 10'000'000;

}  // namespace

SYSTEMTIME SystemTimeFromFileTime(FILETIME time) noexcept {
  using namespace std::chrono;
  const sys_seconds point{seconds{host::UnixSecondsFromFileTime(time)}};
  // Flooring rather than truncating keeps pre-1970 times on the right day. One second before the
  // epoch becomes the previous day at 23:59:59, not a negative time of day.
  const sys_days day = floor<days>(point);
  const year_month_day date{day};
  const hh_mm_ss clock{point - day};
  SYSTEMTIME result;
  result.wYear = static_cast<std::uint16_t>(static_cast<int>(date.year()));
  result.wMonth = static_cast<std::uint16_t>(static_cast<unsigned>(date.month()));
  result.wDay = static_cast<std::uint16_t>(static_cast<unsigned>(date.day()));
  // c_encoding numbers Sunday 0 through Saturday 6.
  result.wDayOfWeek = static_cast<std::uint16_t>(weekday{day}.c_encoding());
  result.wHour = static_cast<std::uint16_t>(clock.hours().count());
  result.wMinute = static_cast<std::uint16_t>(clock.minutes().count());
  result.wSecond = static_cast<std::uint16_t>(clock.seconds().count());
  return result;
}

std::optional<FILETIME> FileTimeFromSystemTime(const SYSTEMTIME& time) noexcept {
  using namespace std::chrono;
  // The range Windows accepts: years 1601 to 30827, every other field within its calendar range.
  if (time.wYear < 1601 || time.wYear > 30827 || time.wHour > 23 || time.wMinute > 59 ||
      time.wSecond > 59 || time.wMilliseconds > 999) {
    return std::nullopt;
  }
  // Month and day are checked only here. ok() rejects month 13, day 32, or 29 February in a
  // non-leap year.
  const year_month_day date{year{time.wYear}, month{time.wMonth}, day{time.wDay}};
  if (!date.ok()) return std::nullopt;
  const std::int64_t unixSeconds = (sys_days{date}.time_since_epoch() + hours{time.wHour} +
                                    minutes{time.wMinute} + seconds{time.wSecond})
                                       .count();
  FILETIME result = host::FileTimeFromUnix(unixSeconds);
  // Milliseconds are added as ticks after the whole-second conversion: 250 ms adds 2,500,000
  // ticks.
  result.ticks += static_cast<std::uint64_t>(time.wMilliseconds) * (kTicksPerSecond / 1000);
  return result;
}

std::string FormatSystemTime(const SYSTEMTIME& time, char dateTimeSeparator) {
  char text[64];
  // Each uint16 field prints at most five digits, so the text stays well inside 64 bytes.
  std::snprintf(text, sizeof text, "%04d/%02d/%02d%c%02d:%02d:%02d", time.wYear, time.wMonth,
                time.wDay, dateTimeSeparator, time.wHour, time.wMinute, time.wSecond);
  return text;
}

}  // namespace veliro
