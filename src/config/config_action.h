#pragma once
// The first action after the window opens: downloads the game's launcher configuration, keeps it
// as "config.ini" beside the launcher and reads it into LAUNCHER_CONFIG; on the way it adopts a
// client another launcher installed and fetches the extra file some game codes need.

#include <string_view>

#include "base/error_codes.h"
#include "config/base_action.h"

namespace veliro {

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
