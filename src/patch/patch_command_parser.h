#pragma once
// The two command languages: lines of the patch and check lists ("file", "gz", "dir", "del",
// "rmdir") and the install script's commands ("mkdir", "del", "rmdir", "createshortcut",
// "setreg", "run", "setHomePage"). Text that does not parse gives no command.

#include <memory>
#include <optional>
#include <string_view>

#include "patch/macro_table.h"
#include "patch/patch_command.h"
#include "patch/system_time.h"

namespace veliro {

// One patch/check list line. List paths are relative to the install folder; a path that would
// leave it ("..", a drive, a leading backslash) gives no command and is logged.
std::unique_ptr<CPatchCommand> CreatePatchListCommand(std::string_view line,
                                                      const MacroTable& macros);

// One install command.
std::unique_ptr<CPatchCommand> CreateInstallCommand(std::string_view command,
                                                    const MacroTable& macros);

// A list's date ("2014/11/05" or "2014-11-05") and time ("09:30:00") as UTC fields; nullopt when
// a part is missing.
std::optional<SYSTEMTIME> ParseListTime(std::string_view date, std::string_view time);

}  // namespace veliro
