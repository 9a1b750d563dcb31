/*
 * Finds the status file beside the launcher and creates, reads, writes and deletes its [Status]
 * values through the host's profile-string calls. Each call rebuilds the path, so nothing is kept
 * between calls.
 */
#include "filecheck/check_status_file.h"

#include "base/launcher_folder.h"
#include "platform/files.h"
#include "platform/ini.h"

namespace veliro {
namespace {

// The buffer size passed to every read.
constexpr std::size_t kValueCapacity = 260;
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";

}  // namespace

std::string CheckStatusFilePath() { return LauncherFilePath(kCheckStatusFileName); }

bool CheckStatusFileExists() { return host::PathExists(CheckStatusFilePath()); }

bool CreateCheckStatusFile() {
  if (CheckStatusFileExists()) return true;
  // An existing file is left untouched, and a new one holds only the two mark bytes.
  return host::ReplaceFileContent(CheckStatusFilePath(), kUtf16LittleEndianMark) != FALSE;
}

std::string ReadCheckStatus(std::string_view key) {
  return host::GetPrivateProfileString(kCheckStatusSection, key, "", kValueCapacity,
                                       CheckStatusFilePath());
}

bool WriteCheckStatus(std::string_view key, std::string_view value) {
  return host::WritePrivateProfileString(kCheckStatusSection, key, value, CheckStatusFilePath()) !=
         FALSE;
}

bool DeleteCheckStatusFile() { return host::DeleteFile(CheckStatusFilePath()) != FALSE; }

}  // namespace veliro
