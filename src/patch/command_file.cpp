/*
 * Decides whether a listed client file needs fetching and, once its content is in place, stamps it
 * with the list's time. NeedUpdate reads size and last-write time from the add-on module's store
 * or from the file system, then applies the size mode before the time mode. Execute and
 * ApplyListTime only prepare and re-time the target; the gz subclass supplies content.
 */
#include "patch/command_file.h"

#include <array>
#include <optional>

#include "base/log.h"
#include "patch/addon_mode.h"
#include "patch/file_preparation.h"
#include "patch/vavezedudo_addon.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace veliro {

namespace {

struct FileState {
  std::uint64_t size = 0;
  FILETIME lastWrite;
};

// One query per file: a patch list compares tens of thousands of them.
std::optional<FileState> FileSystemState(const std::string& path) {
  const auto state = host::GetFileSizeAndLastWrite(path);
  if (!state) return std::nullopt;
  return FileState{state->size, state->lastWrite};
}

}  // namespace

int CompareListTime(const SYSTEMTIME& listTime, const SYSTEMTIME& fileTime) noexcept {
  const std::array<int, 5> list{listTime.wYear, listTime.wMonth, listTime.wDay, listTime.wHour,
                                listTime.wMinute};
  const std::array<int, 5> file{fileTime.wYear, fileTime.wMonth, fileTime.wDay, fileTime.wHour,
                                fileTime.wMinute};
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] != file[i]) return list[i] < file[i] ? -1 : 1;
  }
  // Example: a list second of 10 against a file second of 11 counts as equal; a file second of 9
  // gives >0 and a file second of 12 gives <0.
  if (fileTime.wSecond == listTime.wSecond || fileTime.wSecond == listTime.wSecond + 1) return 0;
  return listTime.wSecond < fileTime.wSecond ? -1 : 1;
}

CCommandFile::CCommandFile(FileCommandPaths paths, const SYSTEMTIME& listTime,
                           std::uint64_t fileSize, CompareMode timeMode, CompareMode sizeMode)
    : m_strTempPath(std::move(paths.temporaryPath)),
      m_strTargetPath(std::move(paths.targetPath)),
      m_strUrl(std::move(paths.url)),
      m_stTime(listTime),
      m_ullFileSize(fileSize),
      m_eTimeCompare(timeMode),
      m_eSizeCompare(sizeMode) {}

int CCommandFile::GetPath(std::string& path) const {
  path = m_strTargetPath;
  return 1;
}

int CCommandFile::NeedUpdate() {
  std::optional<FileState> state;
  if (IsAddOnMode()) {
    // A store that cannot report the file is treated like a missing file: the failure is logged
    // and an update is requested.
    if (const auto info = g_VAVezedudoAddOn.GetFileInfo(m_strTargetPath)) {
      state = FileState{info->size, info->lastWrite};
    } else {
      WRITE_LOG("CCommandFile::NeedUpdate", "It could not obtain file information (%s).", m_strTargetPath.c_str());
      return 1;
    }
  } else {
    state = FileSystemState(m_strTargetPath);
    if (!state) return 1;
  }
  // A disabled command still reports a missing target, but skips every size and time compare.
  if (m_nEnabled == 0) return 0;

  const auto listSize = static_cast<unsigned long long>(m_ullFileSize);
  const auto fileSize = static_cast<unsigned long long>(state->size);
  if (m_eSizeCompare == CMP_SNE && listSize != fileSize) {
    WRITE_LOG("CCommandFile::NeedUpdate", "The file size is different.(%s, %llu != %llu)", m_strTargetPath.c_str(), listSize,
             fileSize);
    return 1;
  }
  // CMP_SG updates only when the list size is larger: a list size of 100 against a file of 120
  // leaves the file alone.
  if (m_eSizeCompare == CMP_SG && listSize > fileSize) {
    WRITE_LOG("CCommandFile::NeedUpdate", "The file size is different.(%s, %llu > %llu)", m_strTargetPath.c_str(), listSize,
             fileSize);
    return 1;
  }

  const SYSTEMTIME fileTime = SystemTimeFromFileTime(state->lastWrite);
  const int order = CompareListTime(m_stTime, fileTime);
  if (m_eTimeCompare == CMP_TNE && order != 0) {
    WRITE_LOG("CCommandFile::NeedUpdate", "The file time is different (CMP_TNE).(%s, %s != %s)", m_strTargetPath.c_str(),
             FormatSystemTime(m_stTime).c_str(), FormatSystemTime(fileTime).c_str());
    return 1;
  }
  // With CMP_TG an order of 0 or below keeps the file, so a file newer than the list is not
  // replaced.
  if (m_eTimeCompare == CMP_TG && order > 0) {
    WRITE_LOG("CCommandFile::NeedUpdate", "The file time is different (CMP_TG).(%s, %s != %s)", m_strTargetPath.c_str(),
             FormatSystemTime(m_stTime).c_str(), FormatSystemTime(fileTime).c_str());
    return 1;
  }
  return 0;
}

int CCommandFile::Execute(const JobContext& /*context*/) {
  CreateFolderPath(host::WindowsParentFolder(m_strTargetPath));
  ClearReadOnly(m_strTargetPath);
  // GetFileSize yields a value for any existing file, even an empty one, so only a missing target
  // is left untimed.
  if (host::GetFileSize(m_strTargetPath)) ApplyListTime(m_strTargetPath);
  return 1;
}

bool CCommandFile::ApplyListTime(const std::string& path) const {
  // A list time that cannot be converted into a FILETIME leaves the file untouched and returns
  // false.
  const auto time = FileTimeFromSystemTime(m_stTime);
  if (!time) return false;
  return host::SetFileTimes(path, &*time, &*time, &*time) != 0;
}

}  // namespace veliro
