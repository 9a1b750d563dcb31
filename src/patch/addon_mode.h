#pragma once
// When the patch commands work through the add-on module's store instead of the file system.

#include <string>
#include <string_view>

namespace veliro {

// "201107", "300146" and "401107", compared exactly.
bool IsAddOnGameCode(std::string_view gameCode) noexcept;

// The game code of the launcher's own "config.ini" ([Registry] RegistryGameCode, up to 260
// characters), read anew on every call because the configuration step may rewrite the file.
// Empty when the file or the key is missing.
std::string ReadConfiguredGameCode();

// The add-on mode of a file command: an add-on game code in "config.ini" and a loaded module.
bool IsAddOnMode();

}  // namespace veliro
