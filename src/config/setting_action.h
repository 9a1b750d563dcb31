#pragma once
// The action of the not-installed state: remembers the install folder the manager proposes and
// offers the folder picker through which the user may change it.

#include <string>

#include "config/base_action.h"

namespace veliro {

// Text number of the picker's title and the browsing flags it is opened with.
inline constexpr int FOLDER_PICKER_TITLE_ID = 158;
inline constexpr UINT FOLDER_PICKER_FLAGS = 7;

class CSettingAction final : public CSingleAction<CSettingAction> {
 public:
  BOOL Run(LAUNCHER_CONFIG* pConfig) override;
  // Opens the installed face's picker, owned by the main window; a confirmed choice replaces
  // *pFolder. Returns 0. Without a face nothing is chosen.
  int ChooseFolder(std::string* pFolder) override;

  host::HWND MainWindow() const noexcept { return m_hMainWnd; }
  const std::string& InstallPath() const noexcept { return m_strInstallPath; }

 private:
  friend class CSingleAction<CSettingAction>;
  CSettingAction() = default;

  host::HWND m_hMainWnd = host::kNoWindow;
  std::string m_strInstallPath;
};

}  // namespace veliro
