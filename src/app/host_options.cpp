/*
 * Splits the host program's arguments from the launcher's and fills HostOptions, first from the
 * VELIRO_* variables and then from the options before the first "--", so an option overrides its
 * variable. ParseHostCommandLine is the entry point. ValueOf, SplitList and SetRateLimit read the
 * single values. HostOptionsHelp builds the --help text from its own table, and
 * LauncherArgumentPart joins the launcher's share back into one line.
 */
#include "app/host_options.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string_view>

namespace veliro {
namespace {

// An unset variable and one set to an empty string both count as absent, so an empty variable
// never clears a default or sets an empty value.
std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// Reads comma-separated items and drops empty ones: "install,,start," gives {"install", "start"},
// and an empty list gives no items.
std::vector<std::string> SplitList(std::string_view list) {
  std::vector<std::string> items;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    std::string_view item = list.substr(0, comma);
    if (!item.empty()) items.emplace_back(item);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return items;
}

// "--name=value" -> value when the argument has that name.
std::optional<std::string> ValueOf(std::string_view argument, std::string_view name) {
  // The value needs at least one character, and the name must be followed directly by "=". So
  // "--prefix=" and "--prefixes=x" both give nullopt, and the caller treats them as not a host
  // option.
  if (argument.size() <= name.size() + 1 || !argument.starts_with(name) ||
      argument[name.size()] != '=') {
    return std::nullopt;
  }
  return std::string(argument.substr(name.size() + 1));
}

// Accepts only a whole unsigned decimal. "12k", "-5", " 12" or a number beyond 64 bits fails
// from_chars or the end check, which leaves the limit at 0 and keeps the text for the warning. A
// valid count clears any earlier bad text, so a good option overrides a bad variable.
void SetRateLimit(HostOptions& options, std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
    options.rateLimit = 0;
    options.badRateLimit = std::string(text);
    return;
  }
  options.rateLimit = value;
  options.badRateLimit.reset();
}

void ApplyEnvironment(HostOptions& options) {
  // Any non-empty value other than "0" turns the console face on, and "0" turns it off.
  if (auto headless = Environment("VELIRO_HEADLESS")) options.headless = *headless != "0";
  options.prefix = Environment("VELIRO_PREFIX");
  if (auto answers = Environment("VELIRO_ANSWERS")) options.answers = SplitList(*answers);
  options.installDir = Environment("VELIRO_INSTALL_DIR");
  if (auto presses = Environment("VELIRO_PRESS")) options.presses = SplitList(*presses);
  options.launchParams = Environment("VELIRO_LAUNCH_PARAMS");
  options.programDir = Environment("VELIRO_PROGRAM_DIR");
  if (auto limit = Environment("VELIRO_RATE_LIMIT")) SetRateLimit(options, *limit);
}

}  // namespace

HostCommandLine ParseHostCommandLine(const std::vector<std::string>& arguments) {
  HostCommandLine result;
  // The environment goes in first, so the options parsed below overwrite only what they name.
  ApplyEnvironment(result.options);

  // Only the first "--" separates, and any later "--" stays among the launcher's arguments. With
  // ["--headless", "--", "a", "--", "b"] the separator is 1, and the launcher sees ["a", "--",
  // "b"].
  std::size_t separator = 0;
  while (separator < arguments.size() && arguments[separator] != "--") ++separator;
  if (separator == arguments.size()) {
    result.launcherArguments = arguments;
    return result;
  }

  // Options are parsed into a copy. When an unknown argument turns up, result keeps only the
  // environment's options and none of the half-parsed ones.
  HostOptions options = result.options;
  for (std::size_t i = 0; i < separator; ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--headless") {
      options.headless = true;
    } else if (auto prefix = ValueOf(argument, "--prefix")) {
      options.prefix = *prefix;
    } else if (auto answers = ValueOf(argument, "--answers")) {
      options.answers = SplitList(*answers);
    } else if (auto folder = ValueOf(argument, "--install-dir")) {
      options.installDir = *folder;
    } else if (auto presses = ValueOf(argument, "--press")) {
      options.presses = SplitList(*presses);
    } else if (auto programDir = ValueOf(argument, "--program-dir")) {
      options.programDir = *programDir;
    } else if (auto parameters = ValueOf(argument, "--launch-params")) {
      options.launchParams = *parameters;
    } else if (auto limit = ValueOf(argument, "--rate-limit")) {
      SetRateLimit(options, *limit);
    } else {
      // Not ours: the portal passed a "--" of its own, and all of it belongs to the launcher.
      result.launcherArguments = arguments;
      return result;
    }
  }
  result.options = std::move(options);
  // Skips everything up to and including the separator. When "--" comes first, the loop above did
  // nothing and every later argument goes to the launcher.
  result.launcherArguments.assign(arguments.begin() + static_cast<std::ptrdiff_t>(separator) + 1,
                                  arguments.end());
  return result;
}

std::string HostOptionsHelp(std::string_view programName) {
  struct OptionHelp {
    std::string_view option;
    std::string_view variable;
    std::vector<std::string_view> lines;
  };
  static const OptionHelp kOptions[] = {
      {"--headless", "VELIRO_HEADLESS=1",
       {"the console face instead of the window (which", "opens only when DISPLAY or WAYLAND_DISPLAY is set)"}},
      {"--prefix=<folder>", "VELIRO_PREFIX",
       {"the Wine-style prefix with the drives and the", "registry (else $WINEPREFIX, else",
        "~/.local/share/veliro-launcher)"}},
      {"--program-dir=<folder>", "VELIRO_PROGRAM_DIR",
       {"the launcher's own folder: its log, config.ini", "and language module"}},
      {"--launch-params=<text>", "VELIRO_LAUNCH_PARAMS",
       {"\"<login arguments>, <game code>, <config URL>\"", "instead of the built-in launch parameters"}},
      {"--press=<b>,<b>,...", "VELIRO_PRESS",
       {"buttons the console face presses when they show:", "install, start, close, cancel",
        "(install is passed over when the client is ready)"}},
      {"--answers=<a>,<b>,...", "VELIRO_ANSWERS",
       {"answers to the console's questions in turn:", "confirm or close (further ones are confirmed)"}},
      {"--install-dir=<C:\\path>", "VELIRO_INSTALL_DIR", {"the folder \"Install\" uses"}},
      {"--rate-limit=<bytes/s>", "VELIRO_RATE_LIMIT",
       {"the most every download receives per second", "(a plain decimal count; 0 or none: no limit)"}},
  };
  // Each row starts with two blanks and the option, padded to column 28. An option text longer
  // than 26 characters would be cut by that resize.
  constexpr std::size_t kDescriptionColumn = 28;
  constexpr std::size_t kVariableColumn = 80;

  const std::string name(programName);
  std::string help =
      "Usage: " + name + " [host options] -- <the portal's command line>\n"
      "       " + name + " --help | --version\n"
      "\n"
      "The launcher of the online game Veliro: it fetches its configuration, installs or patches\n"
      "the game client and starts the game when the player presses \"Start\".\n"
      "\n"
      "After the \"--\" comes the command line the game's web portal starts the launcher with,\n"
      "passed on exactly as it is. It must carry the portal's marker (\"POD\" or \"veliro-sea\");\n"
      "without it the launcher only opens the portal page in the browser. Without a \"--\", or\n"
      "when something before it is not a host option, every argument is the launcher's.\n"
      "\n"
      "Host options, before the \"--\" (or the variable on the right):\n";
  for (const OptionHelp& option : kOptions) {
    for (std::size_t i = 0; i < option.lines.size(); ++i) {
      // Continuation rows leave the option column blank, so their text lines up under the first
      // row's description.
      std::string line = "  " + std::string(i == 0 ? option.option : "");
      line.resize(kDescriptionColumn, ' ');
      line += option.lines[i];
      if (i == 0) {
        // std::max keeps at least two blanks before the variable. For example, "the most every
        // download receives per second" has 43 characters, so the row reaches 71 and is padded to
        // 80.
        line.resize(std::max(kVariableColumn, line.size() + 2), ' ');
        line += option.variable;
      }
      help += line + "\n";
    }
  }
  help +=
      "\n"
      "The log is \"VeliroOnlineLauncher.log\" in the launcher's folder. The exit status is 0 when\n"
      "the run succeeded and 1 when it failed or never started.\n";
  return help;
}

std::string LauncherArgumentPart(const std::vector<std::string>& launcherArguments) {
  std::string part;
  for (const std::string& argument : launcherArguments) {
    // A blank goes only between arguments, so an empty list gives an empty string.
    if (!part.empty()) part += ' ';
    part += argument;
  }
  return part;
}

}  // namespace veliro
