#pragma once
// The handful of Windows scalar types and constants that the launcher's own code is written in.
// They keep the launcher's results (BOOL, DWORD codes) readable next to the data formats that use them.

#include <cstdint>

using BOOL = int;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// A point in time as Windows counts it: 100-nanosecond intervals since 1601-01-01 UTC.
struct FILETIME {
  std::uint64_t ticks = 0;
  friend bool operator==(const FILETIME&, const FILETIME&) = default;
};
