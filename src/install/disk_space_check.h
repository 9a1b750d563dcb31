#pragma once
// The free-space check before a client install: the drive must hold more than twice the bytes
// that are still to arrive (the packages, then what they unpack to).

#include <cstdint>
#include <optional>
#include <string>

namespace veliro {

// "2,048 MByte": the size in the largest unit it reaches (Byte, KByte, MByte, GByte), truncated,
// grouped by thousands.
std::string SizeText(std::uint64_t bytes);

// 0 when the disk that holds (or will hold) `folder` has more than 2 x `stillToFetch` bytes free
// for the caller, or when nothing is still to come; else ERROR_TOTAL_SIZE_ZERO (`totalBytes` is 0:
// nothing could be sized), ERROR_DISK_SPACE_QUERY or ERROR_DISK_SPACE. `tag` is the log tag of the
// action that checks.
int CheckFreeSpaceFor(const char* tag, std::uint64_t totalBytes, std::uint64_t stillToFetch,
                      const std::string& folder);

}  // namespace veliro
