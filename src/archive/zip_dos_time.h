#pragma once
// The MS-DOS date and time of ZIP entries, a local time with two-second steps.

#include <cstdint>

#include "platform/win_types.h"

namespace veliro {

struct DosDateTime {
  std::uint16_t date = 0;  // bits 15-9 years since 1980, 8-5 month, 4-0 day
  std::uint16_t time = 0;  // bits 15-11 hours, 10-5 minutes, 4-0 seconds / 2
};

// The moment a stored date and time stand for, read as local time.
FILETIME FileTimeFromDosDateTime(DosDateTime stamp) noexcept;

// The local date and time of a moment, rounded down to two seconds; moments before 1980 become
// 1980-01-01 00:00:00 and moments after 2107 become the last one the format holds.
DosDateTime DosDateTimeFromFileTime(FILETIME time) noexcept;

}  // namespace veliro
