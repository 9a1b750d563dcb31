#pragma once
// The game codes the launcher knows and the decisions each one selects. A code is a six-digit
// string; most places compare it exactly, the few that ignore case say so in their names.

#include <string_view>

namespace veliro {

inline constexpr std::string_view GAMECODE_QEL_MAIN = "401107";
inline constexpr std::string_view GAMECODE_QEL_PARTNER = "300146";
inline constexpr std::string_view GAMECODE_QEL_P2P_FREE = "201107";
inline constexpr std::string_view GAMECODE_SUNKELDAR = "201113";
inline constexpr std::string_view GAMECODE_PACKAGE = "201103";
inline constexpr std::string_view GAMECODE_ASTER = "201119";

// "401107", "300146", "201107": the configuration also fetches "launcherdata.xml".
bool IsQelGameCode(std::string_view gameCode) noexcept;
// "201113": the configuration also fetches "DVer.ini" and the file check runs its own variant.
bool IsSunKeldarGameCode(std::string_view gameCode) noexcept;
// The codes whose client is installed from packages rather than from a setup program.
bool UsesPackageInstall(std::string_view gameCode) noexcept;
// Only "401107" keeps its page address as configured; every other code moves it from "v2" to "v3".
bool KeepsUiUrlVersion(std::string_view gameCode) noexcept;
// A code starting with "3" belongs to a client the launcher never installs itself.
bool IsInstallRefused(std::string_view registryGameCode) noexcept;
// "201119" in any case: a finished patch or check leads to ACT_ASTER_RUN.
bool IsAsterGameCode(std::string_view gameCode) noexcept;
// The start-up looks for a P2P helper for every non-empty command-line code except "201107" (any case).
bool WantsP2PHelper(std::string_view commandLineGameCode) noexcept;
// The self-update check runs only for "401107" given on the command line.
bool ChecksLauncherUpdate(std::string_view commandLineGameCode) noexcept;

}  // namespace veliro
