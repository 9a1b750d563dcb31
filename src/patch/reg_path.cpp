#include "patch/reg_path.h"

#include <algorithm>

#include "platform/text.h"

namespace veliro {

bool HasRegPathPrefix(std::string_view path) noexcept {
  return host::StartsWithIgnoreCase(path, kRegPathPrefix);
}

std::optional<RegPath> ParseRegPath(std::string_view afterPrefix) {
  std::string path(afterPrefix);
  std::replace(path.begin(), path.end(), '/', '\\');
  // Slashes are already backslashes here, so "HKCU/Software/X/V" and "HKCU\Software\X\V" parse
  // alike. A path with no separator at all has no root to read and fails.
  const auto rootEnd = path.find('\\');
  if (rootEnd == std::string::npos) return std::nullopt;
  const std::string_view rootName = std::string_view(path).substr(0, rootEnd);
  RegPath result;
  if (host::EqualsIgnoreCase(rootName, "HKLM")) {
    result.root = host::RegistryRoot::LocalMachine;
  } else if (host::EqualsIgnoreCase(rootName, "HKCU")) {
    result.root = host::RegistryRoot::CurrentUser;
  } else if (host::EqualsIgnoreCase(rootName, "HKCR")) {
    result.root = host::RegistryRoot::ClassesRoot;
  } else {
    return std::nullopt;
  }
  const std::string rest = path.substr(rootEnd + 1);
  // The split is at the last separator. "Software\Example\Game\InstallPath" gives subkey
  // "Software\Example\Game" and value "InstallPath". "Software" alone fails, and "Software\" gives
  // an empty value name.
  const auto lastSeparator = rest.rfind('\\');
  if (lastSeparator == std::string::npos) return std::nullopt;
  result.subKey = rest.substr(0, lastSeparator);
  result.valueName = rest.substr(lastSeparator + 1);
  return result;
}

}  // namespace veliro
