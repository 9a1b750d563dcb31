#include "install/disk_space_check.h"

#include "base/error_codes.h"
#include "base/log.h"
#include "platform/files.h"
#include "platform/last_error.h"

namespace veliro {
namespace {

std::string GroupedByThousands(std::uint64_t number) {
  const std::string digits = std::to_string(number);
  std::string grouped;
  for (std::size_t index = 0; index < digits.size(); ++index) {
    if (index > 0 && (digits.size() - index) % 3 == 0) grouped.push_back(',');
    grouped.push_back(digits[index]);
  }
  return grouped;
}

// The free space where `folder` is, or where it will be: the nearest folder on its way that exists
// already. On this host a folder below a drive's root may be another file system (a mount), so
// the drive's root alone would measure the wrong disk.
std::optional<host::DiskSpace> FreeSpaceWhere(std::string folder) {
  while (!folder.empty() && !host::IsDirectory(folder)) {
    const std::size_t slash = folder.rfind('\\');
    if (slash == std::string::npos) break;
    folder.resize(slash);
    if (folder.size() == 2 && folder[1] == ':') folder += '\\';
  }
  return host::GetDiskFreeSpace(folder);
}

}  // namespace

std::string SizeText(std::uint64_t bytes) {
  constexpr std::uint64_t kKilo = 1024;
  if (bytes < kKilo) return GroupedByThousands(bytes) + " Byte";
  if (bytes < kKilo * kKilo) return GroupedByThousands(bytes / kKilo) + " KByte";
  if (bytes < kKilo * kKilo * kKilo) return GroupedByThousands(bytes / (kKilo * kKilo)) + " MByte";
  return GroupedByThousands(bytes / (kKilo * kKilo * kKilo)) + " GByte";
}

int CheckFreeSpaceFor(const char* tag, std::uint64_t totalBytes, std::uint64_t stillToFetch,
                      const std::string& folder) {
  if (totalBytes == 0) {
    WRITE_LOG(tag, "dwFileSize Error(%d).", static_cast<int>(host::GetLastError()));
    return ERROR_TOTAL_SIZE_ZERO;
  }
  if (stillToFetch == 0) {
    WRITE_LOG(tag, "end.");
    return 0;
  }
  const std::optional<host::DiskSpace> space = FreeSpaceWhere(folder);
  if (!space) {
    WRITE_LOG(tag, "GetDiskFreeSpaceEx Error(%d).", static_cast<int>(host::GetLastError()));
    return ERROR_DISK_SPACE_QUERY;
  }
  // Twice the size, saturated: a total near the 64-bit limit must not wrap to a small demand.
  const std::uint64_t required = stillToFetch > UINT64_MAX / 2 ? UINT64_MAX : stillToFetch * 2;
  if (space->freeBytesForCaller > required) {
    WRITE_LOG(tag, "end.");
    return 0;
  }
  WRITE_LOG(tag, "디스크 공간이 부족합니다.\r\n다운받기 위해서 %s이상의 공간이 필요합니다.",
            SizeText(stillToFetch).c_str());
  return ERROR_DISK_SPACE;
}

}  // namespace veliro
