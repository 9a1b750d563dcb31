#include "config/setting_action.h"

#include <mutex>
#include <utility>

#include "app/resource_manager.h"

namespace veliro {
namespace {

struct PickerSlot {
  std::mutex mutex;
  FolderPicker picker;
};

PickerSlot& Picker() {
  static PickerSlot slot;
  return slot;
}

}  // namespace

BOOL CSettingAction::Run(LAUNCHER_CONFIG* pConfig) {
  SetError(0);
  m_hMainWnd = pConfig->hMainWnd;
  m_strInstallPath = pConfig->szInstallPath.str();
  return TRUE;
}

int CSettingAction::ChooseFolder(std::string* pFolder) {
  FolderPicker picker;
  {
    std::lock_guard lock(Picker().mutex);
    picker = Picker().picker;
  }
  if (!picker || pFolder == nullptr) return 0;
  const std::string title = ResourceManager::Instance().LoadString(FOLDER_PICKER_TITLE_ID);
  if (std::optional<std::string> chosen = picker(m_hMainWnd, title, FOLDER_PICKER_FLAGS)) {
    *pFolder = std::move(*chosen);
  }
  return 0;
}

FolderPicker CSettingAction::SetFolderPicker(FolderPicker picker) {
  std::lock_guard lock(Picker().mutex);
  return std::exchange(Picker().picker, std::move(picker));
}

}  // namespace veliro
