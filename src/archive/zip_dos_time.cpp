/*
 * Converts between the packed DOS date and time fields and FILETIME by going through local time
 * with mktime and localtime_r, so both directions depend on the process's time zone.
 */
#include "archive/zip_dos_time.h"

#include <ctime>

#include "platform/files.h"

namespace veliro {

FILETIME FileTimeFromDosDateTime(DosDateTime stamp) noexcept {
  std::tm local{};
  // Stored years count from 1980 and tm_year from 1900: a year field of 44 gives tm_year 124, that
  // is 2024.
  local.tm_year = 80 + (stamp.date >> 9);
  local.tm_mon = ((stamp.date >> 5) & 0x0F) - 1;
  local.tm_mday = stamp.date & 0x1F;
  local.tm_hour = stamp.time >> 11;
  local.tm_min = (stamp.time >> 5) & 0x3F;
  local.tm_sec = (stamp.time & 0x1F) * 2;
  local.tm_isdst = -1;
  // mktime normalises out-of-range fields (month 0, day 0) of damaged stamps into some real day.
  const std::time_t seconds = std::mktime(&local);
  // A stamp mktime cannot convert becomes Unix time 0 rather than the -1 error value.
  return host::FileTimeFromUnix(seconds == static_cast<std::time_t>(-1) ? 0 : seconds);
}

DosDateTime DosDateTimeFromFileTime(FILETIME time) noexcept {
  const std::time_t seconds = static_cast<std::time_t>(host::UnixSecondsFromFileTime(time));
  std::tm local{};
  // A failed localtime_r also falls back to this 1980-01-01 floor.
  if (localtime_r(&seconds, &local) == nullptr || local.tm_year < 80) {
    return {static_cast<std::uint16_t>((1 << 5) | 1), 0};
  }
  if (local.tm_year > 80 + 127) {
    // Year field 127 is the largest seven bits hold (tm_year 207, 2107); the seconds field 29
    // stands for 58 seconds.
    return {static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31),
            static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29)};
  }
  DosDateTime stamp;
  stamp.date = static_cast<std::uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) |
                                          local.tm_mday);
  // The division drops odd seconds: 13:45:59 stores 29, which reads back as 13:45:58.
  stamp.time =
      static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  return stamp;
}

}  // namespace veliro
