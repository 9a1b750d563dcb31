#pragma once
// The launcher's self-update: asks the content server whether a newer launcher exists, downloads
// its files beside the launcher, and hands over to the applier that replaces them once the
// launcher has ended and starts the new one with the same arguments. "Updater.bat" is written as
// well, for the Windows installations that run it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

namespace veliro {

class CLauncherUpdate {
 public:
  // `program`: host path of the launcher program whose folder is updated.
  explicit CLauncherUpdate(std::filesystem::path program);

  // The update check of the start-up: true to go on, false to stop (the update has been handed to
  // the applier, or a failure has been shown). `arguments` are the process's own, for the restart.
  bool Check(std::string_view configUrl, const std::vector<std::string>& arguments);

  // True when the server's "a.b.c.d" is newer than the program file's version, or the program
  // has no version.
  BOOL NeedLauncherUpdate(std::string_view serverVersion) const;
  // Downloads every update file into the download folder, checks them, marks them ready and
  // writes the script.
  BOOL DownloadLauncherUpdate(std::string_view commandLineArguments);
  BOOL WriteUpdateBatch(std::string_view batchPath, std::string_view programPath, std::string_view arguments);

  std::vector<std::string> m_arrUpdateFiles;  // names of the files to replace, in order
  std::string m_strTargetDir;                 // the launcher's folder, ending with "\"
  std::string m_strTempDir;                   // the download folder: m_strTargetDir + "Temp\"
  std::string m_strBatchPath;                 // m_strTargetDir + "Updater.bat"
  std::string m_strUpdateURL;                 // [Launcher] UpdateUrl of the server's INI

 private:
  // A new launcher program must be a program, or the swap would leave nothing that starts.
  bool CheckDownloads();

  std::filesystem::path m_program;
  std::uint64_t m_nTimeValue = 0;
};

}  // namespace veliro
