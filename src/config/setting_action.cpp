/*
 * Run copies the main window and the proposed install folder out of the configuration.
 * ChooseFolder then opens the user face's folder picker with that window as its owner.
 */
#include "config/setting_action.h"

#include <memory>
#include <optional>
#include <utility>

#include "base/face.h"
#include "base/resource_manager.h"

namespace veliro {

BOOL CSettingAction::Run(LAUNCHER_CONFIG* pConfig) {
  SetError(0);
  // ChooseFolder uses this window, so Run must come first; before it, the picker is given
  // kNoWindow.
  m_hMainWnd = pConfig->hMainWnd;
  m_strInstallPath = pConfig->szInstallPath.str();
  return TRUE;
}

int CSettingAction::ChooseFolder(std::string* pFolder) {
  const std::shared_ptr<UserFace> face = CurrentUserFace();
  if (!face || pFolder == nullptr) return 0;
  const std::string title = ResourceManager::Instance().LoadString(FOLDER_PICKER_TITLE_ID);
  if (std::optional<std::string> chosen = face->BrowseForFolder(m_hMainWnd, title, FOLDER_PICKER_FLAGS)) {
    *pFolder = std::move(*chosen);
  }
  return 0;
}

}  // namespace veliro
