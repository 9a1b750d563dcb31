// The user's commands of the action manager: the install folder, the install and the game start.

#include <exception>

#include "app/action_manager.h"
#include "app/game_start.h"
#include "app/launcher_dialog.h"
#include "base/log.h"
#include "base/message_box.h"
#include "base/resource_manager.h"
#include "app/server_state_query.h"
#include "app/vavezedudo_app.h"
#include "config/game_codes.h"
#include "base/launcher_folder.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"

namespace veliro {
namespace {

// Every command logs under this one tag, whichever of them runs.
constexpr const char* kTag = "CActionManager::OnButtonClick";
// Capacity handed to the INI read of the configured install folder.
constexpr std::size_t kPathCapacity = 260;

// Localized text for a message number from the resource table.
std::string Text(int id) { return ResourceManager::Instance().LoadString(id); }

// "C:\Program Files\Veliro" -> "\Program Files\Veliro"; the folder part of a path with a drive.
std::string WithoutDrive(std::string_view path) {
  // Only a second character of ':' counts as a drive, so "D:" becomes "" and a path without a
  // drive comes back whole.
  if (path.size() >= 2 && path[1] == ':') path.remove_prefix(2);
  return std::string(path);
}

}  // namespace

// Matches the command without regard to case; with a null action every command is ignored without
// a log entry. Install and Start return before the end entry, so only Folder, unknown commands and
// a caught std::exception write it; an exception is logged and swallowed, never passed on to the
// caller.
void CActionManager::OnButtonClick(std::string_view command, std::string& path) {
  if (m_pAction == nullptr) return;
  WRITE_LOG(kTag, "OnButtonClick is Start(%.*s).",
           static_cast<int>(command.size()), command.data());
  try {
    if (host::EqualsIgnoreCase(command, "Folder")) {
      ChooseFolder(path);
    } else if (host::EqualsIgnoreCase(command, "Install")) {
      Install(path);
      return;
    } else if (host::EqualsIgnoreCase(command, "Start") ||
               host::EqualsIgnoreCase(command, "patch_Start")) {
      StartGame();
      return;
    }
  } catch (const std::exception& exception) {
    WRITE_LOG(kTag, "Exception Error : %.1024s", exception.what());
  }
  WRITE_LOG(kTag, "OnButtonClick is End.");
}

// The action fills `path` with the user's choice; the choice, or its replacement below, becomes
// the install folder and is marked as the user's own.
void CActionManager::ChooseFolder(std::string& path) {
  m_pAction->ChooseFolder(&path);
  // An empty choice falls back to the install folder already configured.
  if (path.empty()) {
    path = m_LauncherConfig.szInstallPath.str();
  } else if (IsDriveRootOnly(path)) {
    // The root of a drive proposes the configured folder on that drive.
    const std::string configured = host::GetPrivateProfileString(
        "Install", "InstallPath", "", kPathCapacity, LauncherFilePath(CONFIG_INI_NAME));
    // For a chosen root "E:\" and a configured "C:\Program Files\Veliro\" this gives "E:\Program
    // Files\Veliro\", trimmed below to "E:\Program Files\Veliro"; the loop never cuts below the
    // two drive characters, so an empty configured value leaves "E:".
    std::string folder = path.substr(0, 2) + WithoutDrive(configured);
    while (folder.size() > 2 && folder.back() == '\\') folder.pop_back();
    path = folder;
  }
  m_LauncherConfig.szInstallPath = path;
  m_bUserFolder = TRUE;
  // The download folder always follows the install folder, so a new choice moves it too.
  m_LauncherConfig.szDownloadPath = path + "\\Temporary Folder";
  WRITE_LOG(kTag, "Folder : %s", m_LauncherConfig.szDownloadPath.c_str());
  // Pushes the new folder to the window's controls.
  m_window.UpdateData();
}

void CActionManager::Install(const std::string& path) {
  WRITE_LOG_TEXT(kTag, path);
  // A bare drive root is refused with message 144 under title 142, and nothing is stored.
  if (IsDriveRootOnly(path)) {
    WRITE_LOG(kTag, "root folder to install error.");
    ShowMessageBox(MSGBOX_INFORMATION, Text(142), Text(144), 0);
    return;
  }
  // The path is stored and shown before the manager's timer is armed, so it is in place when the
  // timer's ticks run the install.
  AddFavoriteEntry();
  m_LauncherConfig.szInstallPath = path;
  WRITE_LOG(kTag, "Install : %s", m_LauncherConfig.szInstallPath.c_str());
  m_window.UpdateData();
  m_window.ArmManagerTimer();
}

// Builds the query address from the launch arguments, the page and the window's game code. A
// failed fetch yields nullopt, the same as a passing answer, so the start goes on; only an answer
// with a failing field yields a message number.
std::optional<int> CActionManager::QueryServerState() {
  const CVAVezedudoApp& app = CVAVezedudoApp::Instance();
  const std::string url = ServerStateUrl(app.GetLaunchArgs(), m_window.PageUrl(), m_window.GameCode());
  WRITE_LOG_TEXT(kTag, url);
  const std::optional<std::string> answer = FetchServerState(url);
  if (!answer) return std::nullopt;
  return ServerStateVerdict(*answer);
}

void CActionManager::StartGame() {
  const CVAVezedudoApp& app = CVAVezedudoApp::Instance();
  const std::string gameCode = app.GetGameCode();
  // Both QEL codes skip the server check altogether.
  if (gameCode != GAMECODE_QEL_PARTNER && gameCode != GAMECODE_QEL_MAIN) {
    if (const std::optional<int> verdict = QueryServerState()) {
      // A forbidding verdict shows its message and closes the window; no game is started.
      ShowMessageBox(MSGBOX_INFORMATION, Text(142), Text(*verdict), 0);
      m_window.EndDialog(0);
      return;
    }
  }
  // A game process already held stops a second start here.
  if (m_piGameProcess) {
    WRITE_LOG(kTag, "m_piGameProcess.hProcess is NULL");
    return;
  }
  // Log only; the aster case changes nothing below.
  WRITE_LOG(kTag, IsAsterGameCode(gameCode) ? "Game is aster" : "MinimizeAll");

  WINDOW_STATUS_RECORD& status = m_window.StatusRecord();
  const std::string executePath = m_LauncherConfig.szExecutePath.str();
  // Without an executable the start fails with result 0 and ERROR_NO_EXECUTE_PATH.
  if (executePath.empty()) {
    status.nGameStart = PHASE_FAILED;
    SetResult(0, ERROR_NO_EXECUTE_PATH);
    return;
  }
  // The game runs from the executable's own folder.
  const std::string workingFolder = host::WindowsParentFolder(executePath);
  // The command line takes the configuration's game code, not the app's code checked above.
  const std::string commandLine = BuildGameCommandLine(
      executePath, app.GetLaunchArgs(), m_LauncherConfig.szGameCode, app.CommandLine());
  WRITE_LOG_TEXT(kTag, executePath);

  // On failure: message 203, the failed phase, result 0 with ERROR_GAME_START, and the window
  // stays open.
  std::optional<host::Process> process = host::CreateProcess(commandLine, workingFolder);
  if (!process) {
    ShowMessageBox(MSGBOX_INFORMATION, "Zantor Game Launcher", Text(203), 0);
    status.nGameStart = PHASE_FAILED;
    SetResult(0, ERROR_GAME_START);
    return;
  }
  // Only a started process is kept; the running phase and result 1 follow, then the window closes.
  m_piGameProcess = std::move(process);
  status.nGameStart = PHASE_RUNNING;
  SetResult(1, RESULT_GAME_STARTED);
  m_window.EndDialog(0);
}

}  // namespace veliro
