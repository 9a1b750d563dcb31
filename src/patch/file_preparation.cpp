#include "patch/file_preparation.h"

#include "platform/files.h"
#include "platform/text.h"

namespace veliro {

namespace {

constexpr std::size_t kMaxPathUnits = 259;

}  // namespace

bool ClearReadOnly(std::string_view path) {
  if (host::Utf16Length(path) > kMaxPathUnits) return false;
  const DWORD attributes = host::GetFileAttributes(path);
  if (attributes == host::INVALID_FILE_ATTRIBUTES) return false;
  const auto times = host::GetFileTimes(path);
  if (!times) return false;
  if ((attributes & host::FILE_ATTRIBUTE_READONLY) == 0) return true;
  DWORD kept = attributes & ~(host::FILE_ATTRIBUTE_READONLY | host::FILE_ATTRIBUTE_SYSTEM |
                              host::FILE_ATTRIBUTE_DIRECTORY);
  if (kept == 0) kept = host::FILE_ATTRIBUTE_NORMAL;
  if (!host::SetFileAttributes(path, kept)) return false;
  return host::SetFileTimes(path, &times->creation, &times->lastAccess, &times->lastWrite) != 0;
}

bool CreateFolderPath(std::string_view folder) {
  for (auto separator = folder.find('\\', 1); separator != std::string_view::npos;
       separator = folder.find('\\', separator + 1)) {
    const std::string_view prefix = folder.substr(0, separator + 1);
    if (host::IsDirectory(prefix)) continue;
    if (!host::CreateDirectory(prefix)) return false;
  }
  return host::CreateDirectory(folder) != 0;
}

}  // namespace veliro
