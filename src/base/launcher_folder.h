#pragma once
// The launcher's own folder, as a Windows path: "config.ini", the status and error files, the log
// and the fetched helper files live beside the program. Start-up options and tests may point it
// elsewhere; everything that builds such a path asks here, so all of them agree.

#include <string>
#include <string_view>

namespace veliro {

// The folder set by SetLauncherFolder, else the Windows name of the running program's folder.
std::string LauncherFolder();
// Makes `windowsFolder` the launcher's folder for the rest of the process (empty: back to the
// program's own folder).
void SetLauncherFolder(std::string_view windowsFolder);

// LauncherFolder() + "\" + name.
std::string LauncherFilePath(std::string_view fileName);

inline constexpr std::string_view CONFIG_INI_NAME = "config.ini";

}  // namespace veliro
