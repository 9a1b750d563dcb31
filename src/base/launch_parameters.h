#pragma once
// What the start-up reads from its command line and its own folder: the portal marker, the
// launcher channel ("LauncherType.ini") and the three-field launch parameter string.

#include <string>
#include <string_view>

namespace veliro {

enum LAUNCHER_TYPE : int {
  LAUNCHER_KORU = 0,     // the publisher's own channel, the default
  LAUNCHER_LINEPOD = 1,  // the partner channel
};

// True when the command line came from the portal: it contains "veliro-sea" or "POD"
// (case-sensitive, anywhere, also inside a URL).
bool HasPortalMarker(std::string_view commandLine) noexcept;

// The channel that "LauncherType.ini" in `folder` names: [Launcher] Version exactly "LinePOD"
// selects LAUNCHER_LINEPOD; any other value, no value and no file select LAUNCHER_KORU.
LAUNCHER_TYPE ReadLauncherType(std::string_view folder);

struct LaunchParameters {
  std::string launchArgs;  // first field, as given: handed to the game
  std::string gameCode;    // second field, trimmed
  std::string configUrl;   // third field, trimmed
};

enum class LaunchParameterError {
  None,
  TooManyFields,  // more than two commas: "Validity parameter is not(1)."
  TooFewFields,   // fewer than two commas: "Validity parameter is not(2)."
};

struct LaunchParameterParse {
  LaunchParameterError error = LaunchParameterError::None;
  LaunchParameters fields;   // what was read before an error stopped the parse
};

// Parses "<launch arguments>, <game code>, <configuration URL>" (the whole string trimmed first).
// Each field ends at the first comma; once a field is taken, every occurrence of its text followed
// by a comma is removed from the rest, so a first field that recurs later shortens what follows.
LaunchParameterParse ParseLaunchParameters(std::string_view parameters);

}  // namespace veliro
