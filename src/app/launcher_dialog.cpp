/*
 * Drives the launcher's main window as plain state held in DialogControls, which the DialogFace
 * draws on each UpdateData. Create builds the window on the face's loop, and OnInitDialog arms a
 * one-shot manager timer. Each tick of that timer runs the action manager, which moves the dialog
 * between states through UIChange. Worker jobs report through window messages handled in
 * WindowProc. Progress stages update the bars, and a job's close stage picks the next action and
 * re-arms the timer, so download, install, patch or check, and run follow one another. Close
 * requests, error boxes and status records decide EndedInFailure and FailureCode.
 */
#include "app/launcher_dialog.h"

#include "app/callback_handler.h"
#include "base/error_codes.h"
#include "base/deployment.h"
#include "app/error_text.h"
#include "base/log.h"
#include "base/message_box.h"
#include "app/remaining_time.h"
#include "base/resource_manager.h"
#include "app/vavezedudo_app.h"
#include "app/window_message_ids.h"
#include "config/game_codes.h"
#include "filecheck/check_status_file.h"
#include "base/launcher_folder.h"
#include "platform/files.h"
#include "platform/ini.h"

namespace veliro {
namespace {


std::string Text(int id) { return ResourceManager::Instance().LoadString(id); }

// Fills the first "%s" of a table text; a module's text is never used as a printf format.
std::string FormatText(int id, std::string_view value) {
  // Only the first "%s" is replaced: "A %s %s" with "x" gives "A x %s". A text without "%s" comes
  // back unchanged.
  std::string text = Text(id);
  if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, value);
  return text;
}

ButtonLook Look(std::array<int, 4> faces, int mask, int captionId, RGBColour colour, int height,
                int weight) {
  // The caption text is loaded once, when the look is built, and kept alongside its id.
  return ButtonLook{faces, mask, captionId, Text(captionId), colour, height, weight};
}

constexpr RGBColour kWhite{255, 255, 255};

ButtonLook DownloadLook() { return Look({192, 198, 200, 199}, 201, 273, {255, 150, 150}, 20, 200); }
ButtonLook CancelLook() { return Look({197, 193, 195, 194}, 196, 268, kWhite, 15, 200); }
ButtonLook FolderLook() { return Look({187, 188, 190, 189}, 191, 271, kWhite, 8, 200); }

std::string PercentText(int percent) { return std::to_string(percent) + "%"; }

}  // namespace

CZPNLauncherDlg::CZPNLauncherDlg(DialogFace& face) : m_face(face), m_ActionManager(*this) {}

CZPNLauncherDlg::~CZPNLauncherDlg() {
  // The window goes first, so a job still sending to it is answered with a failure instead of
  // waiting; the action manager then stops its thread.
  m_window.Reset();
  // Detaches last, so the face holds no pointer to a dialog that is being destroyed.
  m_face.Attach(nullptr);
}

int CZPNLauncherDlg::DoModal() {
  Create();
  return m_face.RunModalLoop();
}

void CZPNLauncherDlg::Create() {
  // The window must exist before OnInitDialog, because ArmManagerTimer sets its timer on m_window.
  // Every message to the window goes to WindowProc.
  m_window = host::WindowHandle(m_face.Loop(), [this](host::HWND, UINT message, host::WPARAM wParam,
                                                      host::LPARAM lParam) {
    return WindowProc(message, wParam, lParam);
  });
  m_face.Attach(this);
  OnInitDialog();
}

void CZPNLauncherDlg::OnInitDialog() {
  WRITE_LOG("CZPNLauncherDlg::OnInitDialog", "Launcher dialog is initialize.");
  m_controls.title = Text(140);
  m_controls.closeLook = Look({170, 166, 168, 167}, 169, 269, kWhite, 15, 200);
  m_controls.mainLook = DownloadLook();
  m_controls.folderLook = FolderLook();
  m_controls.secondLook = CancelLook();
  // The remaining time of every later job is measured from here, not from that job's own start.
  m_barsCreated = std::chrono::steady_clock::now();
  m_controls.pathCaption = Text(167);
  m_controls.remainingCaption = Text(162);
  m_controls.remainingTime = Text(166);
  m_controls.upper = ProgressRow{false, Text(160), 0, Text(163), {19, 485, 68, 20},
                                 {79, 485, 533, 12}, {620, 485, 50, 20}};
  m_controls.lower = ProgressRow{false, Text(161), 0, Text(163), {19, 509, 68, 20},
                                 {79, 511, 533, 12}, {620, 511, 50, 20}};
  m_controls.infoText = Text(223);
  m_controls.versionText = FormatText(224, ProductVersion());
  m_controls.favouriteCaption = Text(226);

  WRITE_LOG("CZPNLauncherDlg::OnInitDialog", "SetTimer is MANAGER_TIMER.");
  // The first tick runs the action manager, which picks the first state.
  ArmManagerTimer();

  // Only the page, the version, the window buttons and the path line show until a state is set.
  m_controls.infoShown = false;
  m_controls.mainShown = false;
  m_controls.secondShown = false;
  m_controls.folderShown = false;
  m_controls.remainingShown = false;
  m_controls.favouriteShown = false;
  WRITE_LOG("CZPNLauncherDlg::OnInitDialog", "CZPNLauncherDlg::OnInitDialog Function is End.");
  UpdateData();
}

// Maps the manager's action to a window state and rebuilds the controls for it; an unknown action
// changes nothing and returns FALSE. Each mapped action reloads the page: ACT_ASTER_RUN twice,
// ACT_SETTING once through its DLG_NOINSTALL case, and every other action once in the loop below.
BOOL CZPNLauncherDlg::UIChange(int action) {
  DLG_ACTION state;
  switch (action) {
    case ACT_SETTING: state = DLG_NOINSTALL; break;
    case ACT_DOWNLOAD: state = DLG_DOWNLOAD; break;
    case ACT_INSTALL: state = DLG_INSTALL; break;
    case ACT_PATCH: state = DLG_PATCH; break;
    case ACT_FILECHECK: state = DLG_FILECHECK; break;
    case ACT_RUN:
    case ACT_ASTER_RUN: state = DLG_READY; break;
    default: return FALSE;
  }
  const int reloads = action == ACT_ASTER_RUN ? 2 : 1;
  if (action != ACT_SETTING) {
    for (int i = 0; i < reloads; ++i) m_face.ReloadPage();
  }
  // ACT_ASTER_RUN is logged under the ACT_RUN name.
  const char* loggedStep = action == ACT_ASTER_RUN ? "ACT_RUN" : ActionStepName(action);
  WRITE_LOG("CZPNLauncherDlg::UIChange", "UIChange is  %s.", loggedStep);
  WRITE_LOG("CZPNLauncherDlg::UIChange", "m_eDlgAction is  %s.",
           DlgActionName(state));
  m_eDlgAction = state;
  m_controls.state = state;

  DialogControls& c = m_controls;
  // Bars restart at 0 for each new job state. ACT_SETTING leaves this to its own case, which also
  // zeroes them.
  if (action != ACT_SETTING) {
    c.upper.bar = 0;
    c.lower.bar = 0;
  }
  // The three rows of the lower band in the install, patch and check states.
  const auto showWorkRows = [&c] {
    c.upper.shown = true;
    c.upper.caption = Text(169);
    c.upper.captionRect = {25, 498, 61, 20};
    c.upper.barRect = {79, 500, 533, 12};
    c.upper.percentRect = {620, 498, 30, 20};
    c.lower.shown = true;
    c.lower.caption = Text(170);
    c.lower.captionRect = {25, 519, 61, 20};
    c.lower.barRect = {79, 521, 533, 12};
    c.lower.percentRect = {620, 519, 30, 20};
  };
  switch (state) {
    case DLG_NOINSTALL:
      c.mainLook = DownloadLook();
      c.mainShown = true;
      c.mainEnabled = true;
      c.secondLook = CancelLook();
      c.secondShown = true;
      c.secondEnabled = true;
      c.folderLook = FolderLook();
      c.folderShown = true;
      c.upper.bar = 0;
      c.lower.bar = 0;
      c.remainingShown = false;
      c.upper.shown = false;
      c.lower.shown = false;
      c.infoShown = true;
      c.favouriteCaption = FormatText(227, m_strGameName);
      c.favouriteChecked = false;
      // SetSkinDialog sets nSecond to 1, and it is cleared here when no client is installed.
      m_WindowStatus.nSecond = 0;
      m_face.ReloadPage();
      break;
    case DLG_DOWNLOAD:
      c.mainEnabled = false;
      c.secondEnabled = true;
      c.folderShown = false;
      c.remainingShown = true;
      c.upper.shown = false;
      // The download uses only the lower row, at a position of its own.
      c.lower.shown = true;
      c.lower.caption = Text(160);
      c.lower.captionRect = {19, 509, 68, 20};
      c.lower.barRect = {79, 511, 533, 12};
      c.lower.percentRect = {620, 509, 30, 20};
      c.infoShown = false;
      break;
    case DLG_INSTALL:
      // The install state leaves mainShown and secondShown as the previous state left them.
      c.mainLook = Look({202, 203, 205, 204}, 206, 270, {0, 160, 0}, 20, 1000);
      c.mainEnabled = false;
      c.secondEnabled = true;
      c.folderShown = false;
      c.pathCaption = Text(168);
      showWorkRows();
      break;
    case DLG_PATCH:
      c.mainLook = Look({211, 212, 214, 213}, 215, 266, kWhite, 20, 1000);
      c.mainShown = true;
      c.mainEnabled = false;
      c.secondLook = Look({221, 222, 224, 223}, 225, 276, kWhite, 15, 200);
      c.secondShown = true;
      c.secondEnabled = true;
      c.folderShown = false;
      c.pathCaption = Text(171);
      c.pathText = Text(172);
      c.remainingShown = true;
      showWorkRows();
      c.infoShown = false;
      break;
    case DLG_FILECHECK:
      c.mainLook = Look({237, 244, 246, 245}, 247, 274, kWhite, 20, 1000);
      c.mainShown = true;
      c.mainEnabled = false;
      c.secondLook = Look({243, 239, 241, 240}, 242, 275, kWhite, 15, 200);
      c.secondShown = true;
      c.secondEnabled = true;
      c.folderShown = false;
      c.pathCaption = Text(173);
      c.pathText.clear();
      c.remainingShown = true;
      showWorkRows();
      c.infoShown = false;
      break;
    case DLG_READY:
      c.mainLook = Look({231, 232, 234, 233}, 235, 265, {100, 255, 100}, 20, 1000);
      c.mainEnabled = true;
      c.secondLook = Look({248, 254, 258, 256}, 259, 269, kWhite, 15, 200);
      c.secondEnabled = true;
      c.folderShown = false;
      c.pathCaption = Text(167);
      c.pathTextRect = {145, 468, 373, 17};
      c.remainingShown = false;
      c.upper.shown = false;
      c.lower.shown = false;
      c.infoText = Text(174);
      c.infoShown = true;
      break;
  }
  // Only the ready state keeps the favourite box as it was; every other state hides it.
  if (state != DLG_READY) c.favouriteShown = false;
  UpdateData();
  return TRUE;
}

// Fills the status record with success values (nResult 1 and RESULT_GAME_STARTED). Later
// WM_WINDOW_STATUS records and the not-ready case below overwrite them, and EndedInFailure reads
// nResult.
void CZPNLauncherDlg::SetSkinDialog(int bitmap) {
  WRITE_LOG("CZPNLauncherDlg::SetSkinDialog", "CZPNLauncherDlg::SetSkinDialog Function is Start.");
  m_face.ApplySkin(bitmap);
  m_strGameCode = CVAVezedudoApp::Instance().GetGameCode();
  m_WindowStatus.szGameCode = m_strGameCode;
  m_WindowStatus.nResult = 1;
  m_WindowStatus.nSecond = 1;
  m_WindowStatus.nDownload = PHASE_NONE;
  m_WindowStatus.nInstall = PHASE_NONE;
  m_WindowStatus.nPatch = PHASE_NONE;
  m_WindowStatus.nGameStart = PHASE_NONE;
  m_WindowStatus.bClosing = 0;
  m_WindowStatus.nResultCode = RESULT_GAME_STARTED;
  if (!m_bInitDialog) {
    WRITE_LOG("CZPNLauncherDlg::SetSkinDialog", "m_bInitDialog is FALSE.");
    m_WindowStatus.nResult = 0;
    m_WindowStatus.nResultCode = RESULT_DIALOG_NOT_READY;
    EndDialog(IDOK);
  }
  m_face.Navigate(m_strPageUrl);
  WRITE_LOG("CZPNLauncherDlg::SetSkinDialog", "SetSkin Dialog.");
  WRITE_LOG("CZPNLauncherDlg::SetSkinDialog", "IExplorer is navigate.");
  // Re-arms the manager timer only while no client is installed.
  if (m_eDlgAction == DLG_NOINSTALL) ArmManagerTimer();
  WRITE_LOG("CZPNLauncherDlg::SetSkinDialog", "CZPNLauncherDlg::SetSkinDialog Function is End.");
}

void CZPNLauncherDlg::UpdateData() { m_face.Refresh(m_controls); }

void CZPNLauncherDlg::EndDialog(int result) {
  // Without a window there is no modal loop to end, so the call does nothing.
  if (m_window.get() != host::kNoWindow) host::EndModalLoop(m_window.get(), result);
}

void CZPNLauncherDlg::ArmManagerTimer() {
  host::SetTimer(m_window.get(), MANAGER_TIMER, MANAGER_TIMER_PERIOD_MS);
}

void CZPNLauncherDlg::KillManagerTimer() { host::KillTimer(m_window.get(), MANAGER_TIMER); }

bool CZPNLauncherDlg::EndedInFailure() const noexcept {
  // Any one of three marks counts as failure: a job that closed unfinished, an error box already
  // shown, or a status record with nResult 0.
  return m_bJobFailed || m_bErrorShown || m_WindowStatus.nResult == 0;
}

int CZPNLauncherDlg::FailureCode() const noexcept {
  // The code of the last error box shown wins over the status record's code. With a box code of 7
  // and a record code of 3, the result is 7.
  return m_nShownErrorCode != 0 ? m_nShownErrorCode : m_WindowStatus.nResultCode;
}

void CZPNLauncherDlg::OnDownloadComplete() {
  // Latched, so only the first completion refreshes the controls.
  if (m_bPageShown) return;
  m_bPageShown = true;
  UpdateData();
}

// Each record arrives as a pointer in wParam. A zero wParam is ignored, lParam is unused, and
// every message returns 0.
host::LRESULT CZPNLauncherDlg::WindowProc(UINT message, host::WPARAM wParam, host::LPARAM) {
  switch (message) {
    case host::WM_TIMER:
      OnTimer(wParam);
      return 0;
    case WM_DOWNLOAD_STATUS:
      if (wParam != 0) OnDownloadStatus(*reinterpret_cast<const CallBackHandler*>(wParam));
      return 0;
    case WM_INSTALL_STATUS:
    case WM_PATCH_STATUS:
    case WM_FILECHECK_STATUS:
      if (wParam != 0) OnJobProgress(message, *reinterpret_cast<const CallBackHandler*>(wParam));
      return 0;
    case WM_WINDOW_STATUS:
      if (wParam != 0) OnWindowStatus(*reinterpret_cast<const WINDOW_STATUS_RECORD*>(wParam));
      return 0;
    case WM_WRITE_LOG:
      if (wParam != 0) OnWriteLog(*reinterpret_cast<const LOG_RECORD*>(wParam));
      return 0;
    case WM_CLOSE_LAUNCHER:
      OnCloseLauncher();
      return 0;
    case WM_REPORT_ERROR:
      if (wParam != 0) OnReportError(*reinterpret_cast<const ERROR_RECORD*>(wParam));
      return 0;
    default:
      return 0;
  }
}

void CZPNLauncherDlg::OnTimer(std::uintptr_t id) {
  if (id != MANAGER_TIMER) return;
  WRITE_LOG("CZPNLauncherDlg::OnTimer", "Call is OnTimer(MANAGER_TIMER).");
  // The timer is killed before the manager runs, so it fires once per ArmManagerTimer, and the job
  // handlers below re-arm it for the next step.
  KillManagerTimer();
  m_ActionManager.Run();
}

void CZPNLauncherDlg::SetRowPercent(ProgressRow& row, int percent, bool keepZeroOnBar) {
  // A 0 shows as 1, so a started row never reads 0%. With keepZeroOnBar, 0 gives bar 0 and "1%";
  // without it, bar 1 and "1%". A value of 37 gives 37 and "37%" either way.
  const int shown = percent == 0 ? 1 : percent;
  row.bar = keepZeroOnBar ? percent : shown;
  row.percent = PercentText(shown);
}

void CZPNLauncherDlg::UpdateRemainingTime() {
  // The estimate uses only the lower bar, on a 0 to 100 scale, and the time since the bars were
  // created.
  m_controls.remainingTime = RemainingTimeText(std::chrono::steady_clock::now() - m_barsCreated,
                                               m_controls.lower.bar, 0, 100);
}

void CZPNLauncherDlg::RefreshUnlessClosing() {
  // Once IsClosing reports true, the controls still change but are no longer pushed to the face.
  if (!IsClosing()) UpdateData();
}

void CZPNLauncherDlg::OnDownloadStatus(const CallBackHandler& handler) {
  ProgressRow& lower = m_controls.lower;
  // Stages other than these three leave everything untouched and skip the refresh.
  switch (handler.m_nStage) {
    case STATUS_STARTED:
      lower.bar = 1;
      lower.percent = PercentText(1);
      break;
    case STATUS_WORKING:
      SetRowPercent(lower, ProgressPercent(handler.m_nDownloadDone, handler.m_nDownloadTotal), false);
      UpdateRemainingTime();
      break;
    case STATUS_CLOSE:
      m_controls.remainingTime = "00:00:00";
      lower.bar = 100;
      lower.percent = PercentText(100);
      // The finished download hands over to the install: the next timer tick runs the manager with
      // ACT_INSTALL.
      m_ActionManager.m_eAction = ACT_INSTALL;
      ArmManagerTimer();
      break;
    default:
      return;
  }
  RefreshUnlessClosing();
}

void CZPNLauncherDlg::OnJobProgress(UINT message, const CallBackHandler& handler) {
  switch (handler.m_nStage) {
    case STATUS_STARTED:
      m_controls.upper.bar = 1;
      m_controls.lower.bar = 1;
      m_controls.upper.percent = PercentText(1);
      m_controls.lower.percent = PercentText(1);
      break;
    case STATUS_WORKING: {
      const bool install = message == WM_INSTALL_STATUS;
      // The install reports its item in m_strInstallItem, while the patch and check report theirs
      // in m_strItem.
      m_controls.pathText = install ? handler.m_strInstallItem : handler.m_strItem;
      // The install's upper bar shows its step as computed; every other bar and text shows at
      // least 1 so that a started job never looks idle.
      SetRowPercent(m_controls.upper, ProgressPercent(handler.m_nStepDone, handler.m_nStepTotal),
                    install);
      SetRowPercent(m_controls.lower, ProgressPercent(handler.m_nDone, handler.m_nTotal), false);
      UpdateRemainingTime();
      break;
    }
    case STATUS_CLOSE:
      OnJobEnd(message, handler);
      break;
    default:
      return;
  }
  RefreshUnlessClosing();
}

void CZPNLauncherDlg::OnJobEnd(UINT message, const CallBackHandler& handler) {
  // After the install, the patch follows on the next tick; the install's close needs no all-done
  // check.
  if (message == WM_INSTALL_STATUS) {
    m_controls.upper.bar = 100;
    m_controls.lower.bar = 100;
    m_controls.upper.percent = PercentText(100);
    m_controls.lower.percent = PercentText(100);
    m_ActionManager.m_eAction = ACT_PATCH;
    ArmManagerTimer();
    return;
  }
  // A patch or check that finished everything leads to the run step, using ACT_ASTER_RUN for the
  // game codes IsAsterGameCode accepts. Otherwise the run counts as failed: a box shows a text
  // chosen by whether the patch or the check ended, and the dialog closes with 0.
  if (IsAllDone(handler)) {
    m_ActionManager.m_eAction =
        IsAsterGameCode(CVAVezedudoApp::Instance().GetGameCode()) ? ACT_ASTER_RUN : ACT_RUN;
    ArmManagerTimer();
    return;
  }
  m_bJobFailed = true;
  ShowMessageBox(MSGBOX_INFORMATION, Text(142), Text(message == WM_PATCH_STATUS ? 149 : 150), 0);
  EndDialog(0);
}

void CZPNLauncherDlg::OnWindowStatus(const WINDOW_STATUS_RECORD& record) {
  // Copies only the result and phase fields. The game code, nSecond, nGameStart and bClosing that
  // the dialog set stay as they were.
  m_WindowStatus.nResult = record.nResult;
  m_WindowStatus.nDownload = record.nDownload;
  m_WindowStatus.nInstall = record.nInstall;
  m_WindowStatus.nPatch = record.nPatch;
  m_WindowStatus.nResultCode = record.nResultCode;
}

void CZPNLauncherDlg::OnWriteLog(const LOG_RECORD& record) {
  // A log record sent to the window is written to the process log with its function name and line.
  WriteLogText(ProcessLog(), record.szFunction.c_str(), record.nLine, record.szMessage.str());
}

void CZPNLauncherDlg::OnCloseLauncher() { CloseNow(); }

void CZPNLauncherDlg::OnReportError(const ERROR_RECORD& record) {
  // Code 0 shows nothing. A file name is appended after an empty line, and the latest code
  // replaces any earlier one in FailureCode.
  if (record.nCode == 0) return;
  std::string text = GetErrorText(record.nCode);
  if (!record.strFile.empty()) text += "\n\n" + record.strFile;
  m_bErrorShown = true;
  m_nShownErrorCode = record.nCode;
  ShowMessageBox(MSGBOX_INFORMATION, Text(157), text, 0);
}

void CZPNLauncherDlg::CloseNow() {
  m_WindowStatus.bClosing = 1;
  m_ActionManager.Abort();
  EndDialog(IDCANCEL);
}

void CZPNLauncherDlg::OnCloseButton() { ConfirmClose(true); }
void CZPNLauncherDlg::OnSecondButton() { ConfirmClose(false); }

void CZPNLauncherDlg::ConfirmClose(bool closeButton) {
  // After a confirmed close during the check, later requests are ignored; the check closes the
  // launcher itself once its cleanup ends.
  if (m_eDlgAction == DLG_FILECHECK && m_bFileCheckCloseLatch) return;
  int textId = 151;
  switch (m_eDlgAction) {
    case DLG_DOWNLOAD: textId = 152; break;
    case DLG_INSTALL: textId = 153; break;
    case DLG_PATCH: textId = 154; break;
    case DLG_FILECHECK: textId = 155; break;
    case DLG_NOINSTALL:
    case DLG_READY: textId = 151; break;
  }
  // The title differs only for the close button in the download state.
  const int titleId = closeButton && m_eDlgAction == DLG_DOWNLOAD ? 142 : 141;
  // Any answer other than confirm keeps the window open.
  if (ShowMessageBox(MSGBOX_QUESTION, Text(titleId), Text(textId), 0) != MSGBOX_RESULT_CONFIRM) {
    return;
  }
  if (m_eDlgAction == DLG_FILECHECK) {
    // The latch is set before the cleanup check, so it stays set even when no cleanup runs and
    // CloseNow follows.
    m_bFileCheckCloseLatch = true;
    if (FileCleanupStillRunning()) return;
  }
  CloseNow();
}

// While the file check still tidies up its files, closing is refused; the check is told through
// its status file and closes the launcher itself when it is done.
bool CZPNLauncherDlg::FileCleanupStillRunning() {
  // Cleanup counts as running only when the status file exists, names this dialog's game code and
  // is at the download or cleanup step. A file for another game is ignored.
  if (!CheckStatusFileExists()) return false;
  const std::string gameCode = ReadCheckStatus("GameCode");
  const std::string step = ReadCheckStatus("Step");
  if (gameCode != m_strGameCode || (step != kCheckStepDownload && step != kCheckStepCleanup)) {
    return false;
  }
  ShowMessageBox(MSGBOX_INFORMATION, Text(141), Text(156), 0);
  // Asks the check to stop through its status file instead of closing here.
  WriteCheckStatus("Status", kCheckStopAsked);
  return true;
}

void CZPNLauncherDlg::OnMainButton() {
  std::string command;
  // Only the no-install and ready states have a command; in any other state an empty command goes
  // to the manager.
  if (m_eDlgAction == DLG_NOINSTALL) command = "install";
  else if (m_eDlgAction == DLG_READY) command = "start";
  std::string path = m_controls.pathText;
  m_ActionManager.OnButtonClick(command, path);
}

void CZPNLauncherDlg::OnFolderButton() {
  // The path line shows m_strInstallFolder as it stands after the manager has handled the "Folder"
  // command.
  m_ActionManager.OnButtonClick("Folder", m_strInstallFolder);
  m_controls.pathText = m_strInstallFolder;
  UpdateData();
}

}  // namespace veliro
