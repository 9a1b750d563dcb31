/*
 * Stores a job-failure record as the Action, GameCode and PackagePath values under [Error] in a
 * profile file beside the launcher, and reads the configured game code from config.ini. Read
 * returns nullopt only when the file is absent; a file without some key still yields a record
 * whose missing values are empty strings. Write creates the file before any value is stored, so
 * the profile writes land in a file that already starts Unicode.
 */
#include "install/error_record.h"

#include "base/launcher_folder.h"
#include "base/log.h"
#include "platform/files.h"
#include "platform/ini.h"

namespace veliro {
namespace {

// Buffer size passed with every profile read here, so values longer than it come back cut.
constexpr std::size_t kValueCapacity = 260;

std::string RecordPath() { return LauncherFilePath(ERROR_RECORD_FILE_NAME); }

}  // namespace

void JobErrorRecord::Write(const char* tag, const JobErrorRecord& record) {
  const std::string path = RecordPath();
  // A Unicode file from the start: the record's values may hold any text.
  if (!host::PathExists(path)) host::ReplaceFileContent(path, std::string("\xFF\xFE", 2));
  WRITE_LOG(tag, "WritePrivateProfileString : %s", path.c_str());
  // Each key is overwritten in place, so a second failure replaces the first record instead of
  // adding to it.
  host::WritePrivateProfileString("Error", "Action", record.action, path);
  host::WritePrivateProfileString("Error", "GameCode", record.gameCode, path);
  host::WritePrivateProfileString("Error", "PackagePath", record.packagePath, path);
}

std::optional<JobErrorRecord> JobErrorRecord::Read() {
  const std::string path = RecordPath();
  if (!host::PathExists(path)) return std::nullopt;
  return JobErrorRecord{host::GetPrivateProfileString("Error", "Action", "", kValueCapacity, path),
                        host::GetPrivateProfileString("Error", "GameCode", "", kValueCapacity, path),
                        host::GetPrivateProfileString("Error", "PackagePath", "", kValueCapacity, path)};
}

// Removing the file is what makes a later Read return nullopt.
void JobErrorRecord::Delete() { host::DeleteFile(RecordPath()); }

std::string ConfiguredGameCode() {
  return host::GetPrivateProfileString("Registry", "RegistryGameCode", "", kValueCapacity,
                                       LauncherFilePath(CONFIG_INI_NAME));
}

}  // namespace veliro
