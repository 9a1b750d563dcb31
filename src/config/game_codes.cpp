/*
 * Turns a game code into the yes/no decisions the launcher branches on. Each test is a plain
 * comparison with the header's constants and keeps no state. The package-install test is built on
 * the two family tests, so adding a code to either family also changes it.
 */
#include "config/game_codes.h"

#include "platform/text.h"

namespace veliro {

bool IsQelGameCode(std::string_view gameCode) noexcept {
  return gameCode == GAMECODE_QEL_MAIN || gameCode == GAMECODE_QEL_PARTNER ||
         gameCode == GAMECODE_QEL_P2P_FREE;
}

bool IsSunKeldarGameCode(std::string_view gameCode) noexcept {
  return gameCode == GAMECODE_SUNKELDAR;
}

bool UsesPackageInstall(std::string_view gameCode) noexcept {
  return IsQelGameCode(gameCode) || IsSunKeldarGameCode(gameCode) || gameCode == GAMECODE_PACKAGE;
}

bool KeepsUiUrlVersion(std::string_view gameCode) noexcept { return gameCode == GAMECODE_QEL_MAIN; }

bool IsInstallRefused(std::string_view registryGameCode) noexcept {
  // Only the first character counts, so an empty code is never refused.
  return registryGameCode.starts_with('3');
}

bool IsAsterGameCode(std::string_view gameCode) noexcept {
  return host::EqualsIgnoreCase(gameCode, GAMECODE_ASTER);
}

bool WantsP2PHelper(std::string_view commandLineGameCode) noexcept {
  return !commandLineGameCode.empty() &&
         !host::EqualsIgnoreCase(commandLineGameCode, GAMECODE_QEL_P2P_FREE);
}

bool ChecksLauncherUpdate(std::string_view commandLineGameCode) noexcept {
  return commandLineGameCode == GAMECODE_QEL_MAIN;
}

}  // namespace veliro
