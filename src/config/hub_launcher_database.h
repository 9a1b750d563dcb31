#pragma once
// The installed-applications database of the other launcher that may have installed the client
// ("HubLauncher"): a JSON file below the user's roaming application data folder.

#include <optional>
#include <string>
#include <string_view>

namespace veliro {

// The roaming application data folder: $APPDATA read as a Windows path when set, else the
// prefix's C:\users\<user>\AppData\Roaming as Wine lays it out.
std::string AppDataFolder();

// AppDataFolder() + "\HubLauncher\installed-apps.db".
std::string HubLauncherDatabasePath();

// The bytes the database is read from at most.
inline constexpr std::size_t HUB_DATABASE_READ_LIMIT = 1048576;

// root["installedApps"]["10900"]["installPath"] of the database at `databasePath`: the value (empty
// when any level is missing or not text), or nullopt when the file cannot be read or its first
// MiB does not parse as JSON (comments allowed).
std::optional<std::string> ReadHubLauncherInstallPath(std::string_view databasePath);

}  // namespace veliro
