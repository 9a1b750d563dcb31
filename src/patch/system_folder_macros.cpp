/*
 * Fills a macro table with system and user folder paths. Each special folder is asked of the host,
 * and any path that would not fit a 260-unit buffer is dropped. "Programs" falls back from the
 * all-users folder to the user's own. "ProgramFiles" falls back to a path built from the drive
 * letter of the Windows directory.
 */
#include "patch/system_folder_macros.h"

#include <optional>
#include <string>

#include "platform/special_folders.h"
#include "platform/text.h"

namespace veliro {

namespace {

// A path must be shorter than this many UTF-16 units: 259 units fits, 260 does not.
constexpr std::size_t kPathCapacity = 260;

std::optional<std::string> FittingFolder(int csidl) {
  auto folder = host::GetSpecialFolderPath(csidl);
  if (!folder || host::Utf16Length(*folder) >= kPathCapacity) return std::nullopt;
  return folder;
}

void AddIfNamed(MacroTable& macros, std::string_view name,
                const std::optional<std::string>& value) {
  if (value) macros.Add(name, *value);
}

}  // namespace

void AddSystemFolderMacros(MacroTable& macros) {
  auto programs = FittingFolder(host::CSIDL_COMMON_PROGRAMS);
  if (!programs) programs = FittingFolder(host::CSIDL_PROGRAMS);
  AddIfNamed(macros, "Programs", programs);

  auto programFiles = FittingFolder(host::CSIDL_PROGRAM_FILES);
  if (!programFiles) {
    const std::string windows = host::GetWindowsDirectory();
    // With Windows in "C:\Windows" this yields "C:\Program Files". The built path is not
    // length-checked, and an empty Windows directory leaves the macro out.
    if (!windows.empty()) programFiles = std::string(1, windows.front()) + ":\\Program Files";
  }
  AddIfNamed(macros, "ProgramFiles", programFiles);

  AddIfNamed(macros, "Desktop", FittingFolder(host::CSIDL_DESKTOPDIRECTORY));
  AddIfNamed(macros, "Favorites", FittingFolder(host::CSIDL_FAVORITES));
  AddIfNamed(macros, "HomePath", FittingFolder(host::CSIDL_PERSONAL));

  const std::string temp = host::GetTempPath();
  // Temp is not a special folder, so it gets its own empty and length checks.
  if (!temp.empty() && host::Utf16Length(temp) < kPathCapacity) macros.Add("Temp", temp);
}

}  // namespace veliro
