#pragma once
// The action of the not-installed state: remembers the install folder the manager proposes and
// offers the folder picker through which the user may change it.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "config/base_action.h"

namespace veliro {

// Text number of the picker's title and the browsing flags it is opened with.
inline constexpr int FOLDER_PICKER_TITLE_ID = 158;
inline constexpr UINT FOLDER_PICKER_FLAGS = 7;

// The folder picker of the running face (Qt dialog, or the headless answer); the chosen folder,
// or nullopt when the user cancelled.
using FolderPicker =
    std::function<std::optional<std::string>(host::HWND owner, std::string_view title, UINT flags)>;

class CSettingAction final : public CSingleAction<CSettingAction> {
 public:
  BOOL Run(LAUNCHER_CONFIG* pConfig) override;
  // Opens the picker owned by the main window; a confirmed choice replaces *pFolder. Returns 0.
  int ChooseFolder(std::string* pFolder) override;

  // Installs the picker the faces provide; returns the previous one. Without one, nothing is
  // chosen.
  static FolderPicker SetFolderPicker(FolderPicker picker);

  host::HWND MainWindow() const noexcept { return m_hMainWnd; }
  const std::string& InstallPath() const noexcept { return m_strInstallPath; }

 private:
  friend class CSingleAction<CSettingAction>;
  CSettingAction() = default;

  host::HWND m_hMainWnd = host::kNoWindow;
  std::string m_strInstallPath;
};

}  // namespace veliro
