#include "patch/addon_mode.h"

#include "base/launcher_folder.h"
#include "patch/vavezedudo_addon.h"
#include "platform/ini.h"

namespace veliro {

namespace {

constexpr std::size_t kGameCodeCapacity = 260;

}  // namespace

bool IsAddOnGameCode(std::string_view gameCode) noexcept {
  return gameCode == "201107" || gameCode == "300146" || gameCode == "401107";
}

std::string ReadConfiguredGameCode() {
  return host::GetPrivateProfileString("Registry", "RegistryGameCode", "", kGameCodeCapacity,
                                       LauncherFilePath(CONFIG_INI_NAME));
}

bool IsAddOnMode() {
  // The module is asked first: without one loaded (nearly always), the configuration is not read,
  // which a patch comparison would otherwise do once for every file of its list.
  return g_VAVezedudoAddOn.IsLoaded() && IsAddOnGameCode(ReadConfiguredGameCode());
}

}  // namespace veliro
