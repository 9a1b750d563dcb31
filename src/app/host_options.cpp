#include "app/host_options.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace veliro {
namespace {

std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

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
  if (argument.size() <= name.size() + 1 || !argument.starts_with(name) ||
      argument[name.size()] != '=') {
    return std::nullopt;
  }
  return std::string(argument.substr(name.size() + 1));
}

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
  ApplyEnvironment(result.options);

  std::size_t separator = 0;
  while (separator < arguments.size() && arguments[separator] != "--") ++separator;
  if (separator == arguments.size()) {
    result.launcherArguments = arguments;
    return result;
  }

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
  result.launcherArguments.assign(arguments.begin() + static_cast<std::ptrdiff_t>(separator) + 1,
                                  arguments.end());
  return result;
}

std::string LauncherArgumentPart(const std::vector<std::string>& launcherArguments) {
  std::string part;
  for (const std::string& argument : launcherArguments) {
    if (!part.empty()) part += ' ';
    part += argument;
  }
  return part;
}

}  // namespace veliro
