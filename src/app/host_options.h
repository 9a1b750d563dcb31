#pragma once
// Options for the host program, kept apart from the launcher's own command line: the portal's
// marker and the arguments the game receives must reach the launcher exactly as the portal passed
// them. Host options stand before a lone "--" (everything after it is the launcher's) or come from
// VELIRO_* environment variables; an option wins over its variable. Without a "--", or when
// anything before the first "--" is not a host option (the portal's own "--"), every argument is
// the launcher's.
//
//   --headless                 run the console face        VELIRO_HEADLESS=1
//   --prefix=<folder>          the Wine-style prefix       VELIRO_PREFIX
//   --answers=<a>,<b>,...      answers to questions, in    VELIRO_ANSWERS
//                              order: "confirm" or "close"
//                              (further questions are confirmed)
//   --install-dir=<C:\path>    install folder for the      VELIRO_INSTALL_DIR
//                              "Install" command
//   --press=<b>,<b>,...        buttons the console face    VELIRO_PRESS
//                              presses: "install" and "start" wait for the state that shows
//                              them ("install" is passed over when the client turns out ready),
//                              "close" and "cancel" are pressed when their turn comes
//   --program-dir=<folder>     the launcher's own folder   VELIRO_PROGRAM_DIR
//                              (log, "config.ini", ...), instead of the executable's
//   --launch-params=<string>   replaces the built-in       VELIRO_LAUNCH_PARAMS
//                              launch parameters ("<args>, <game code>, <config URL>")
//   --rate-limit=<bytes/s>     the most every download     VELIRO_RATE_LIMIT
//                              receives per second (a plain decimal count; 0 or none: no limit)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veliro {

struct HostOptions {
  bool headless = false;
  std::optional<std::string> prefix;
  std::vector<std::string> answers;
  std::optional<std::string> installDir;
  std::vector<std::string> presses;
  std::optional<std::string> launchParams;
  std::optional<std::string> programDir;
  std::uint64_t rateLimit = 0;  // bytes per second, 0 for none
  // The rate limit's text when it was not a count; the limit then stays off, and the program says so.
  std::optional<std::string> badRateLimit;
};

struct HostCommandLine {
  HostOptions options;
  std::vector<std::string> launcherArguments;  // what the launcher itself sees
};

// Splits argv (without the program name) into host options and the launcher's arguments and
// applies the environment for what the options leave open.
HostCommandLine ParseHostCommandLine(const std::vector<std::string>& arguments);

// What --help prints: how to call the program, the host options with their variables, and what
// the launcher expects after the "--".
std::string HostOptionsHelp(std::string_view programName);

// The launcher's argument part: its arguments joined by single blanks, as the portal passed them.
std::string LauncherArgumentPart(const std::vector<std::string>& launcherArguments);

}  // namespace veliro
