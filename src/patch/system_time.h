#pragma once
// Calendar times as the patch lists write them: UTC broken into fields, milliseconds kept at 0.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/win_types.h"

namespace veliro {

struct SYSTEMTIME {
  std::uint16_t wYear = 0;
  std::uint16_t wMonth = 0;
  std::uint16_t wDayOfWeek = 0;
  std::uint16_t wDay = 0;
  std::uint16_t wHour = 0;
  std::uint16_t wMinute = 0;
  std::uint16_t wSecond = 0;
  std::uint16_t wMilliseconds = 0;
  friend bool operator==(const SYSTEMTIME&, const SYSTEMTIME&) = default;
};

// The UTC fields of a file time (milliseconds cut off, day of week filled in).
SYSTEMTIME SystemTimeFromFileTime(FILETIME time) noexcept;

// The file time of UTC fields; nullopt when a field is out of range (month 13, day 32, ...),
// as a list line may carry any number in any field.
std::optional<FILETIME> FileTimeFromSystemTime(const SYSTEMTIME& time) noexcept;

// "%04d/%02d/%02d %02d:%02d:%02d", the form the update decisions log; the patch job's failure text
// puts a "-" between date and time.
std::string FormatSystemTime(const SYSTEMTIME& time, char dateTimeSeparator = ' ');

}  // namespace veliro
