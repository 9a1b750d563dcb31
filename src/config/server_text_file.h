#pragma once
// Stores a text file the launcher fetched from a server ("config.ini", "launcherdata.xml",
// "P2PConfig.ini") beside the launcher, as a text-mode stream in the local character set would.

#include <string_view>

#include "platform/win_types.h"

namespace veliro {

// Replaces the file at `windowsPath` with `body` up to its first NUL byte, with ill-formed UTF-8
// replaced and line ends stored as CR LF. The new file takes the old one's place complete or not
// at all. FALSE (last error set) when it cannot be written; the old file then stays as it was.
BOOL StoreServerTextFile(std::string_view windowsPath, std::string_view body);

}  // namespace veliro
