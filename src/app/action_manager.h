#pragma once
// The launcher's controller: one step at a time, driven by the main window's timer, it fetches the
// configuration, finds out whether the client is installed, installs or patches it and then waits
// for the player's start.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/action_steps.h"
#include "app/callback_handler.h"
#include "base/error_codes.h"
#include "app/file_queue.h"
#include "app/window_message_records.h"
#include "app/work_thread.h"
#include "config/base_action.h"
#include "config/launcher_config.h"
#include "platform/process.h"

namespace veliro {

class CZPNLauncherDlg;

class CActionManager {
 public:
  explicit CActionManager(CZPNLauncherDlg& window);
  CActionManager(const CActionManager&) = delete;
  CActionManager& operator=(const CActionManager&) = delete;
  ~CActionManager();

  // Performs the step named by m_eAction; called by the window's timer.
  void Run();
  // Stops everything: the record is cleared and the worker thread shut down.
  void Abort();
  // The user's commands: "Folder", "Install", "Start" and "patch_Start" (any case).
  void OnButtonClick(std::string_view command, std::string& path);

  // The client counts as installed when its registry key names an install folder and a program,
  // and the install folder holds at least one file.
  BOOL CheckInstalled();
  // The browser's major version from the registry; 6 when it cannot be read.
  int GetIEVer();
  // Remembers the favourite entry when the window's check box is ticked.
  void AddFavoriteEntry();
  // The window status record's result flag and result code.
  void SetResult(int flag, int code);

  // The notifications given to the CallBackHandler; they reach the window synchronously.
  static void StatusNotification(CActionManager* pOwner, CallBackHandler* pHandler);
  static host::HWND OwnerWindow(const CActionManager* pOwner) noexcept;
  static void ErrorNotification(CActionManager* pOwner, ERROR_RECORD* pRecord);

  std::int32_t m_eAction = ACT_CONFIG;
  CBaseAction* m_pAction = nullptr;
  std::unique_ptr<CallBackHandler> m_pCallBack;
  // Declared before the worker thread so that it outlives a job that still uses it.
  std::unique_ptr<CFileQueue> m_pQueue;
  CWorkThread m_WorkThread;
  LAUNCHER_CONFIG m_LauncherConfig;
  std::optional<host::Process> m_piGameProcess;
  std::vector<std::string> m_arrFavorite;
  std::string m_strFavorite;
  BOOL m_bUserFolder = FALSE;
  BOOL m_bStatusFile = FALSE;
  BOOL m_bFullData = FALSE;

 private:
  void DoConfig();
  void DoSetting();
  void DoDownload();
  void DoInstall();
  // The package route: the package list, the disk check and the download of every listed file.
  void CDDownload();
  // TRUE when the full-data folder holds its package list, every package and the install program.
  BOOL CheckFullData(const std::string& folder) const;
  // An action failed: its code is reported, the phase marked failed and the window closed.
  void EndStepWithActionError(const char* functionTag, const char* actionName,
                              int WINDOW_STATUS_RECORD::*phase);
  void DoPatch();
  void DoAsterRun();
  void DoFilecheck();
  void DoRun();
  // The long steps whose jobs are not part of this build: they show the state, say so in the log
  // and end the run with `code`.
  void EndUnavailableStep(const char* functionTag, int code, int WINDOW_STATUS_RECORD::*phase);

  void ReportError(int code);
  void Close();
  void Retry(const char* functionTag, const char* stepName);

  void ChooseFolder(std::string& path);
  void Install(const std::string& path);
  void StartGame();
  // Asks the game server whether play is allowed now; the message number of a refusal.
  std::optional<int> QueryServerState();

  CZPNLauncherDlg& m_window;
};

// True for "D:" or "D:\" (any letter, either case): the root of a drive.
bool IsDriveRootOnly(std::string_view path) noexcept;
// TRUE when the folder or any folder below it holds a file.
BOOL ScanForFile(const std::string& folder);

}  // namespace veliro
