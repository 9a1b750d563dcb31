#pragma once
// "reg://" paths of the install commands: reg://HKCU/Software/Example/Game/InstallPath names the
// value "InstallPath" of the key HKEY_CURRENT_USER\Software\Example\Game.

#include <optional>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace veliro {

inline constexpr std::string_view kRegPathPrefix = "reg://";

// True when the first six characters are "reg://" in any case.
bool HasRegPathPrefix(std::string_view path) noexcept;

struct RegPath {
  host::RegistryRoot root = host::RegistryRoot::LocalMachine;
  std::string subKey;
  std::string valueName;
};

// Reads the text after "reg://": "/" become "\", the first component is HKLM, HKCU or HKCR (any
// case), the rest is split at its last "\" into subkey and value name. nullopt for another root
// or a rest without "\".
std::optional<RegPath> ParseRegPath(std::string_view afterPrefix);

}  // namespace veliro
