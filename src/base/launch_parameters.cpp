/*
 * Reads the start-up inputs: a substring test of the command line for the portal marker, the
 * channel named in LauncherType.ini in a given folder, and a comma split of the launch parameter
 * string into three fields, with an error when there are not exactly two commas.
 */
#include "base/launch_parameters.h"

#include "base/replace_all.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace veliro {
namespace {

constexpr std::size_t kLauncherTypeCapacity = 2600;

}  // namespace

bool HasPortalMarker(std::string_view commandLine) noexcept {
  return commandLine.find("veliro-sea") != std::string_view::npos ||
         commandLine.find("POD") != std::string_view::npos;
}

LAUNCHER_TYPE ReadLauncherType(std::string_view folder) {
  const std::string iniPath = host::JoinWindowsPath(folder, "LauncherType.ini");
  const std::string version =
      host::GetPrivateProfileString("Launcher", "Version", "", kLauncherTypeCapacity, iniPath);
  // The comparison is exact and case-sensitive, so "linepod" selects LAUNCHER_KORU.
  return version == "LinePOD" ? LAUNCHER_LINEPOD : LAUNCHER_KORU;
}

LaunchParameterParse ParseLaunchParameters(std::string_view parameters) {
  LaunchParameterParse parse;
  std::string remaining(host::TrimWhitespace(parameters));
  int fieldCount = 0;
  while (!remaining.empty() && remaining.find(',') != std::string::npos) {
    ++fieldCount;
    const std::string field = remaining.substr(0, remaining.find(','));
    if (fieldCount == 1) {
      parse.fields.launchArgs = field;
    } else if (fieldCount == 2) {
      parse.fields.gameCode = std::string(host::TrimWhitespace(field));
    } else {
      parse.error = LaunchParameterError::TooManyFields;
      return parse;
    }
    // Example: "a, b, a, c" loses both "a," and becomes " b,  c", so the game code is "b" and the
    // URL "c".
    ReplaceAll(remaining, field + ",", "");
  }
  // The loop stops when no comma remains, so zero or one comma lands here, while a third comma
  // already ended the parse inside the loop.
  if (fieldCount != 2) {
    parse.error = LaunchParameterError::TooFewFields;
    return parse;
  }
  parse.fields.configUrl = std::string(host::TrimWhitespace(remaining));
  return parse;
}

}  // namespace veliro
