/*
 * Runs one launcher process from start to exit. InitInstance sets the exit status to failure,
 * takes a named mutex so only one launcher runs, and installs a log if none exists. It then reads
 * the launcher type, requires a portal marker on the command line and parses the launch
 * parameters. Before the main window opens, it may hand off to a launcher update and may prepare
 * the P2P helper. ExitInstance releases the mutex and the owned log and returns the status.
 */
#include "app/vavezedudo_app.h"

#include <clocale>
#include <filesystem>

#include "base/deployment.h"
#include "app/dialog_face.h"
#include "app/error_text.h"
#include "base/launch_parameters.h"
#include "base/message_box.h"
#include "app/launcher_dialog.h"
#include "app/launcher_update.h"
#include "app/update_swap.h"
#include "base/resource_manager.h"
#include "config/game_codes.h"
#include "base/launcher_folder.h"
#include "config/p2p_helper.h"
#include "platform/last_error.h"
#include "platform/paths.h"
#include "platform/shell.h"
#include "platform/text.h"

namespace veliro {
namespace {

constexpr const char* kTag = "CVAVezedudoApp::InitInstance";
constexpr std::string_view kMutexName = "VeliroOnlineApplication";

}  // namespace

CVAVezedudoApp& CVAVezedudoApp::Instance() {
  // Built on first use.
  static CVAVezedudoApp instance;
  return instance;
}

void CVAVezedudoApp::Prepare(HostOptions options, std::string argumentPart,
                             std::shared_ptr<DialogFace> face) {
  m_options = std::move(options);
  m_strCommandLine = std::move(argumentPart);
  m_pFace = std::move(face);
}

void CVAVezedudoApp::SetLaunchParameters(std::string launchArgs, std::string gameCode,
                                         std::string configUrl) {
  m_strLaunchArgs = std::move(launchArgs);
  m_strGameCode = std::move(gameCode);
  m_strConfigURL = std::move(configUrl);
}

BOOL CVAVezedudoApp::InitInstance() {
  // Every early FALSE return reports 1; only a main window that ran successfully sets anything
  // else.
  m_nExitStatus = 1;
  std::setlocale(LC_ALL, "");
  m_hMutex = host::NamedMutex::Create(kMutexName);
  // One launcher at a time: a second one would truncate the first one's log, race on "config.ini"
  // and patch the same files at once. It leaves before it touches any of them.
  if (m_hMutex && m_hMutex->AlreadyExisted()) {
    // This process does not keep the mutex it did not create.
    m_hMutex.reset();
    const ResourceManager& texts = ResourceManager::Instance();
    ShowMessageBox(MSGBOX_INFORMATION, texts.LoadString(141), texts.LoadString(228), 0);
    return FALSE;
  }

  // A log already installed, for example by tests, is kept; if the log path has no host form, the
  // run has no log.
  if (ProcessLog() == nullptr) {
    if (const auto logPath = host::ToHostPath(LauncherFilePath(kLauncherLogFileName))) {
      m_pLogFile = LogFile::Create(logPath->string());
      SetProcessLog(m_pLogFile.get());
    }
  }
  WRITE_LOG(kTag, "Launcher is started.");
  WRITE_LOG(kTag, "Log file is create.");

  ResourceManager& resources = ResourceManager::Instance();
  // The type chooses the portal address in OpenPortal.
  resources.m_nLauncherType = ReadLauncherType(LauncherFolder());
  WRITE_LOG(kTag, resources.m_nLauncherType == LAUNCHER_LINEPOD ? "Launcher LinePOD." : "Launcher KORU.");

  const std::string commandLine(host::TrimWhitespace(m_strCommandLine));
  // Without the marker the launcher only opens the portal and ends with status 1.
  if (!HasPortalMarker(commandLine)) {
    OpenPortal();
    return FALSE;
  }

  // The parameters come from the launcher itself, not from the portal's command line.
  const std::string parameters = m_options.launchParams.value_or(BuiltInLaunchParameters());
  const LaunchParameterParse parse = ParseLaunchParameters(parameters);
  // The fields are stored before the error check, so the getters hold whatever the parse produced,
  // even when it failed.
  SetLaunchParameters(parse.fields.launchArgs, parse.fields.gameCode, parse.fields.configUrl);
  if (parse.error != LaunchParameterError::None) {
    WRITE_LOG(kTag, parse.error == LaunchParameterError::TooManyFields ? "Validity parameter is not(1)."
                                                                : "Validity parameter is not(2).");
    // The window still runs, without its initial setup, but the run counts as failed whatever the
    // window reports.
    RunMainWindow(false);
    m_nExitStatus = 1;
    return FALSE;
  }

  resources.LoadResourceByGameCode(m_strGameCode);

  if (ChecksLauncherUpdate(m_strGameCode)) {
    std::error_code error;
    // If the link cannot be read, error is set and the path is empty.
    CLauncherUpdate update(std::filesystem::read_symlink("/proc/self/exe", error));
    // "stop": the update is handed to the applier, or a failure has been shown.
    if (!update.Check(m_strConfigURL, OwnArguments())) return FALSE;
  }

  if (WantsP2PHelper(m_strGameCode)) {
    const DeploymentData& deployment = BuiltInDeployment();
    CP2PHelper helper(P2PEndpoints{deployment.p2pDomainMaker, deployment.p2pDomainPartner,
                                   deployment.p2pUrlMaker, deployment.p2pUrlPartner});
    helper.Prepare(m_strLaunchArgs, m_strGameCode, m_strConfigURL);
  }

  m_nExitStatus = RunMainWindow(true);
  return TRUE;
}

void CVAVezedudoApp::OpenPortal() {
  const DeploymentData& deployment = BuiltInDeployment();
  // The page is opened even without a face; the face only reports what happened.
  const std::string& portal = ResourceManager::Instance().m_nLauncherType == LAUNCHER_LINEPOD
                                  ? deployment.portalUrlLinePod
                                  : deployment.portalUrlKoru;
  const bool opened = host::ShellOpen(portal, host::SW_SHOWNORMAL) != FALSE;
  if (!m_pFace) return;
  // Without the marker the launcher does nothing else: say what it did, and why nothing may show.
  const std::string reason = "The command line carries no portal marker, so the launcher ";
  if (opened) {
    m_pFace->Tell(reason + "opened the portal page " + portal + " instead.");
  } else if (host::GetLastError() == host::ERROR_FILE_NOT_FOUND) {
    m_pFace->Tell(reason + "wanted to open the portal page " + portal +
                  ", but no browser was found (xdg-open is not installed).");
  } else {
    m_pFace->Tell(reason + "could not open the portal page " + portal + " (error " +
                  std::to_string(host::GetLastError()) + ").");
  }
}

int CVAVezedudoApp::RunMainWindow(bool initDialog) {
  if (!m_pFace) return 1;
  CZPNLauncherDlg dialog(*m_pFace);
  dialog.m_bInitDialog = initDialog;
  dialog.Create();
  // The handle is published only while the modal loop runs, because the worker thread reads it
  // through MainWindow.
  SetMainWindow(dialog.GetSafeHwnd());
  m_pFace->RunModalLoop();
  SetMainWindow(host::kNoWindow);
  if (!dialog.EndedInFailure()) return 0;
  const auto log = host::ToHostPath(LauncherFilePath(kLauncherLogFileName));
  // A failure shows its report together with the log's host path, or its launcher path when there
  // is no host path.
  m_pFace->Tell(FailureReport(dialog.FailureCode()) + "\nThe log is " +
                (log ? log->string() : LauncherFilePath(kLauncherLogFileName)));
  return 1;
}

int CVAVezedudoApp::ExitInstance() {
  m_hMutex.reset();
  if (m_pLogFile) {
    // The process log is detached only if it is still this object's log, so it never points to a
    // deleted file.
    if (ProcessLog() == m_pLogFile.get()) SetProcessLog(nullptr);
    m_pLogFile.reset();
  }
  SetMainWindow(host::kNoWindow);
  return m_nExitStatus;
}

}  // namespace veliro
