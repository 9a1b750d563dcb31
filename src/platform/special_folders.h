#pragma once
// The shell's special folders as Windows paths. Folders the user sees on the desktop are the
// user's XDG folders, mapped back to Windows names (so a shortcut lands where the desktop shows
// it); folders that only Windows programs use live inside drive C: of the prefix, where Wine
// keeps them too:
//
//   CSIDL_PROGRAMS (2), CSIDL_COMMON_PROGRAMS (23)  $XDG_DATA_HOME/applications (the user's menu;
//                                                   the all-users menu is not the user's to write)
//   CSIDL_PERSONAL (5)                              XDG_DOCUMENTS_DIR, else $HOME/Documents
//   CSIDL_DESKTOPDIRECTORY (16)                     XDG_DESKTOP_DIR, else $HOME/Desktop
//   CSIDL_FAVORITES (6)                             C:\users\<user>\Favorites
//   CSIDL_APPDATA (26)                              C:\users\<user>\AppData\Roaming
//   CSIDL_WINDOWS (36)                              C:\windows
//   CSIDL_PROGRAM_FILES (38)                        C:\Program Files
//
// XDG_*_DIR come from the environment, else from $XDG_CONFIG_HOME/user-dirs.dirs. <user> is
// $USER, else the account name. Folders are named, not created (SHGetSpecialFolderPath without
// creation), except the temporary folder, which GetTempPath's callers expect to exist.

#include <optional>
#include <string>

namespace host {

inline constexpr int CSIDL_PROGRAMS = 2;
inline constexpr int CSIDL_PERSONAL = 5;
inline constexpr int CSIDL_FAVORITES = 6;
inline constexpr int CSIDL_DESKTOPDIRECTORY = 16;
inline constexpr int CSIDL_COMMON_PROGRAMS = 23;
inline constexpr int CSIDL_APPDATA = 26;
inline constexpr int CSIDL_WINDOWS = 36;
inline constexpr int CSIDL_PROGRAM_FILES = 38;

// SHGetSpecialFolderPath: the folder's Windows path without a trailing backslash; nullopt with
// ERROR_INVALID_PARAMETER for an id not listed above, ERROR_PATH_NOT_FOUND when the place cannot
// be named (no home folder, no drive for it).
std::optional<std::string> GetSpecialFolderPath(int csidl);

// GetTempPath: the temporary folder with its trailing backslash. $TMPDIR mapped back to a Windows
// path when it is set; else C:\users\<user>\Temp\ in the prefix, created when missing, so that
// Windows programs run through the runner and the launcher agree on it.
std::string GetTempPath();

// GetWindowsDirectory: "C:\windows".
std::string GetWindowsDirectory();

}  // namespace host
