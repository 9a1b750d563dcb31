#pragma once
// The first action after the window opens: downloads the game's launcher configuration, keeps it
// as "config.ini" beside the launcher and reads it into LAUNCHER_CONFIG; on the way it adopts a
// client another launcher installed and fetches the extra file some game codes need.

#include <string_view>

#include "config/base_action.h"

namespace veliro {

// Error codes of the configuration (shown through the action manager's error table).
inline constexpr int ERROR_CONFIG_NO_URL = 303;
inline constexpr int ERROR_CONFIG_FETCH = 304;
inline constexpr int ERROR_CONFIG_NO_UI_URL = 305;
// An unexpected failure inside the action ("unknown error during configuration").
inline constexpr int ERROR_CONFIG_UNEXPECTED = 306;
inline constexpr int ERROR_CONFIG_FLAVOUR_FETCH = 501;

class CConfigAction final : public CSingleAction<CConfigAction> {
 public:
  BOOL Run(LAUNCHER_CONFIG* pConfig) override;

  // Reads "config.ini" at `iniPath` into the record. FALSE only when reading was interrupted by an
  // unexpected failure; the fields read before it stay.
  BOOL CheckINIFile(std::string_view iniPath, LAUNCHER_CONFIG* pConfig);

  // QEL flavour: fetches "launcherdata.xml" from the patch root for the patch add-on.
  BOOL LoadQEL_XMLFile(LAUNCHER_CONFIG* pConfig);
  // SunKeldar flavour: fetches "DVer.ini" from the patch root.
  BOOL LoadDVerFile(LAUNCHER_CONFIG* pConfig);

 private:
  friend class CSingleAction<CConfigAction>;
  CConfigAction() = default;

  void DiscoverInstallPath(std::string_view iniPath, LAUNCHER_CONFIG* pConfig);
};

}  // namespace veliro
