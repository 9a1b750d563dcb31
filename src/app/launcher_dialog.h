#pragma once
// The launcher's main window as logic without a toolkit: its visible states, the one-shot timer
// that drives the action manager, the job messages with their progress arithmetic, and the close
// and cancel rules. A DialogFace draws it (the Qt window, or the console in headless mode).

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "app/action_manager.h"
#include "app/action_steps.h"
#include "app/dialog_face.h"
#include "app/window_message_records.h"
#include "platform/window_messages.h"

namespace veliro {

class CallBackHandler;
struct ERROR_RECORD;

// Results of the modal run, as the dialog framework numbers them.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

class CZPNLauncherDlg {
 public:
  explicit CZPNLauncherDlg(DialogFace& face);
  CZPNLauncherDlg(const CZPNLauncherDlg&) = delete;
  CZPNLauncherDlg& operator=(const CZPNLauncherDlg&) = delete;
  ~CZPNLauncherDlg();

  // Creates the window on the face's loop, initialises it and runs it modally; returns the
  // result EndDialog gave.
  int DoModal();

  // Set by the start-up before DoModal: false on its error paths, which make the window close
  // itself during its set-up.
  bool m_bInitDialog = false;

  // --- Called by the action manager ------------------------------------------------------------
  // Changes the visible state for a step value; FALSE for a value that has no state.
  BOOL UIChange(int action);
  // Applies the skin, takes over the application's game code, opens the page and, while the
  // window waits in DLG_NOINSTALL, arms the manager's timer.
  void SetSkinDialog(int bitmap);
  void SetPageUrl(std::string_view url) { m_strPageUrl = url; }
  void SetGameName(std::string_view name) { m_strGameName = name; }
  void SetGameCodeText(std::string_view gameCode) { m_strGameCode = gameCode; }
  // The path line (control 1015): the install folder the user sees and the "Install" command uses.
  const std::string& PathText() const noexcept { return m_controls.pathText; }
  void SetPathText(std::string_view text) { m_controls.pathText = text; }
  bool IsFavoriteChecked() const noexcept { return m_controls.favouriteChecked; }
  // Shows the controls as they are (UpdateData with FALSE).
  void UpdateData();
  void EndDialog(int result);
  void ArmManagerTimer();
  void KillManagerTimer();
  WINDOW_STATUS_RECORD& StatusRecord() noexcept { return m_WindowStatus; }

  // --- Called by the face -----------------------------------------------------------------------
  void OnCloseButton();
  void OnSecondButton();
  void OnMainButton();
  void OnFolderButton();
  void SetFavoriteChecked(bool checked) { m_controls.favouriteChecked = checked; }
  // The page finished its first download: the window may be shown from now on.
  void OnDownloadComplete();

  // --- State, for faces and tests ---------------------------------------------------------------
  host::HWND GetSafeHwnd() const noexcept { return m_window.get(); }
  DLG_ACTION DlgAction() const noexcept { return m_eDlgAction; }
  const DialogControls& Controls() const noexcept { return m_controls; }
  const std::string& PageUrl() const noexcept { return m_strPageUrl; }
  const std::string& GameCode() const noexcept { return m_strGameCode; }
  const std::string& InstallFolder() const noexcept { return m_strInstallFolder; }
  bool IsPageShown() const noexcept { return m_bPageShown; }
  bool IsClosing() const noexcept { return m_WindowStatus.bClosing != 0; }
  // True when the run ended in a failure: an error was shown, a step recorded a failed result,
  // or a patch or file check did not finish.
  bool EndedInFailure() const noexcept;
  // The error a failed run ended with: the last one shown, else the result the steps recorded.
  int FailureCode() const noexcept;
  CActionManager& ActionManager() noexcept { return m_ActionManager; }

  // The window's message handler; public so tests can deliver messages on the owner thread.
  host::LRESULT WindowProc(UINT message, host::WPARAM wParam, host::LPARAM lParam);

  // Creates the window and initialises it without running the loop (DoModal does both); for
  // faces and tests that run the loop themselves.
  void Create();

 private:
  void OnInitDialog();
  void OnTimer(std::uintptr_t id);
  void OnDownloadStatus(const CallBackHandler& handler);
  void OnJobProgress(UINT message, const CallBackHandler& handler);
  void OnJobEnd(UINT message, const CallBackHandler& handler);
  void OnWindowStatus(const WINDOW_STATUS_RECORD& record);
  void OnWriteLog(const LOG_RECORD& record);
  void OnCloseLauncher();
  void OnReportError(const ERROR_RECORD& record);
  void ConfirmClose(bool closeButton);
  bool FileCleanupStillRunning();
  void CloseNow();

  void SetRowPercent(ProgressRow& row, int percent, bool keepZeroOnBar);
  void UpdateRemainingTime();
  void RefreshUnlessClosing();

  DialogFace& m_face;
  std::string m_strGameCode;
  std::string m_strPageUrl = "about:blank";
  std::string m_strInstallFolder;
  std::string m_strGameName;
  DLG_ACTION m_eDlgAction = DLG_NOINSTALL;
  bool m_bPageShown = false;
  bool m_bFileCheckCloseLatch = false;
  bool m_bJobFailed = false;      // a patch or file check ended short of its total
  bool m_bErrorShown = false;     // an error box was shown
  int m_nShownErrorCode = 0;      // the code of the last error box
  CActionManager m_ActionManager;
  WINDOW_STATUS_RECORD m_WindowStatus = WINDOW_STATUS_RECORD::MainWindowInitial();
  DialogControls m_controls;
  std::chrono::steady_clock::time_point m_barsCreated;
  host::WindowHandle m_window;
};

}  // namespace veliro
