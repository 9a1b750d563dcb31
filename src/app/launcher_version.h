#pragma once
// The launcher's own version against the one the content server announces.

#include <optional>
#include <string_view>

#include "platform/win_types.h"

namespace veliro {

// The two words of a program file's fixed version, "a.b" in the high one and "c.d" in the low.
struct FileVersionWords {
  DWORD high = 0;
  DWORD low = 0;
};

// The file version of the program at `windowsPath`; nullopt when it has no version resource.
std::optional<FileVersionWords> ProgramFileVersion(std::string_view windowsPath);

// True exactly when `serverVersion` ("a.b.c.d"; missing parts count as 0, each part is taken
// modulo 65536 where it shares a word) is newer than `own`: an equal or older one never
// downgrades the launcher.
bool IsServerVersionNewer(FileVersionWords own, std::string_view serverVersion);

}  // namespace veliro
