/*
 * Runs the launcher's steps one at a time. Run dispatches on m_eAction, and each step does one of
 * three things: it finishes its work at once and sets the next m_eAction, it fills m_pQueue and
 * hands a job to m_WorkThread, or it records a result and closes the window. DoConfig has to run
 * first, because it creates the callback handler, the file queue and the worker thread that the
 * later steps dereference without checking. Jobs report through StatusNotification and
 * ErrorNotification, which send a blocking message to this manager's own window. The install check
 * reads the registry and then searches the install folder for any file.
 */
#include "app/action_manager.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <set>
#include <system_error>

#include "app/launcher_dialog.h"
#include "base/log.h"
#include "base/message_box.h"
#include "base/replace_all.h"
#include "base/resource_manager.h"
#include "app/vavezedudo_app.h"
#include "app/window_message_ids.h"
#include "config/config_action.h"
#include "config/game_codes.h"
#include "base/launcher_folder.h"
#include "config/setting_action.h"
#include "app/install_jobs.h"
#include "install/download_actions.h"
#include "install/package_list.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/last_error.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/special_folders.h"
#include "platform/text.h"

namespace veliro {
namespace {

// The byte capacity passed to QueryString when reading the install and execute path values in
// CheckInstalled.
constexpr std::size_t kRegistryValueBytes = 256;
constexpr std::size_t kIeVersionBytes = 520;
constexpr std::size_t kPathCapacity = 260;
constexpr int kDefaultIeVersion = 6;
// Key read by DoDownload for the FullDataPath value; when the key is missing, package games take
// the CDDownload route.
constexpr const char* kFullDataKey = "SOFTWARE\\Zantor\\FULLDATA";
// Byte capacity for reading the FullDataPath value.
constexpr std::size_t kFullDataPathBytes = 2600 * 2;
// Resource number passed to SetSkinDialog once the configuration has been read.
constexpr int kMainSkinBitmap = 159;
// Folders deeper than this are not searched, so a deep tree cannot exhaust the stack.
constexpr int kScanDepthLimit = 64;

// Loads a resource string by number through the ResourceManager singleton; used for message box
// titles and texts.
std::string Text(int id) { return ResourceManager::Instance().LoadString(id); }

// The host's last error as an int, written to the log after each failed registry call.
int LastError() { return static_cast<int>(host::GetLastError()); }

// nRootCategory 1 selects the current user's hive; any other value, 0 included, selects the local
// machine.
host::RegistryRoot InstallRoot(const LAUNCHER_CONFIG& config) {
  return config.nRootCategory == 1 ? host::RegistryRoot::CurrentUser
                                   : host::RegistryRoot::LocalMachine;
}

// The folder as the host resolves it, links followed; empty when it cannot be resolved.
std::string ResolvedFolder(const std::string& folder) {
  // A folder with no host form gives an empty result, and ScanForFileAt then skips its visited
  // check.
  const std::optional<std::filesystem::path> hostPath = host::ToHostPath(folder);
  if (!hostPath) return {};
  std::error_code error;
  // The non-throwing overload of canonical: a missing or unreadable folder sets error and yields
  // an empty string.
  const std::filesystem::path resolved = std::filesystem::canonical(*hostPath, error);
  return error ? std::string() : resolved.string();
}

// A folder reached a second time (through a link back up, or two links to one place) is not
// listed again: with two such links in a folder the walk would double at every level.
BOOL ScanForFileAt(const std::string& folder, int depth, std::set<std::string>& visited) {
  // Depth 0 is the starting folder, so folders at depth 65 and below are never listed and count as
  // holding no file.
  if (depth > kScanDepthLimit) return FALSE;
  // insert().second is false when this resolved folder was already in the set. A folder that
  // cannot be resolved is always listed.
  if (const std::string resolved = ResolvedFolder(folder);
      !resolved.empty() && !visited.insert(resolved).second) {
    return FALSE;
  }
  // "C:\Game" gives the pattern "C:\Game\*.*" and the prefix "C:\Game\"; "C:\" gives "C:\*.*" and
  // "C:\", so no doubled backslash appears.
  const std::string pattern = !folder.empty() && folder.back() == '\\' ? folder + "*.*"
                                                                        : folder + "\\*.*";
  const std::string prefix = !folder.empty() && folder.back() == '\\' ? folder : folder + "\\";
  BOOL found = FALSE;
  for (const host::FindData& entry : host::FindFiles(pattern)) {
    // The first entry that is not a folder ends the whole search with TRUE, and the attribute
    // reset below is skipped for this folder.
    if ((entry.attributes & host::FILE_ATTRIBUTE_DIRECTORY) == 0) return TRUE;
    // Subfolders are searched depth-first, and the first one that holds a file stops the loop.
    if (ScanForFileAt(prefix + entry.name, depth + 1, visited)) {
      found = TRUE;
      break;
    }
  }
  // Reached only when this folder holds no file directly, whether or not a subfolder held one.
  host::SetFileAttributes(folder, host::FILE_ATTRIBUTE_NORMAL);
  return found;
}

}  // namespace

// "D:" and "d:\" are true; "D:\x" fails on length and "1:" fails on the letter check.
bool IsDriveRootOnly(std::string_view path) noexcept {
  if (path.size() < 2 || path.size() > 3) return false;
  const char letter = path[0];
  const bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
  return isLetter && path[1] == ':' && (path.size() == 2 || path[2] == '\\');
}

// Each call starts with an empty visited set, so separate scans do not affect each other.
BOOL ScanForFile(const std::string& folder) {
  std::set<std::string> visited;
  return ScanForFileAt(folder, 0, visited);
}

// Only a reference to the window is kept, so the window must outlive the manager.
CActionManager::CActionManager(CZPNLauncherDlg& window) : m_window(window) {}

CActionManager::~CActionManager() {
  // Runs in the destructor body, so the worker is stopped before any member is destroyed, the
  // queue and the callback handler included.
  m_WorkThread.Shutdown();
  CConfigAction::DeleteInstance();
  CSettingAction::DeleteInstance();
}

void CActionManager::Run() {
  try {
    // Each step either sets the next m_eAction, hands work to the thread, or closes. An unknown
    // action only logs and rearms the timer.
    switch (m_eAction) {
      case ACT_CONFIG: DoConfig(); break;
      case ACT_SETTING: DoSetting(); break;
      case ACT_DOWNLOAD: DoDownload(); break;
      case ACT_INSTALL: DoInstall(); break;
      case ACT_PATCH: DoPatch(); break;
      case ACT_ASTER_RUN: DoAsterRun(); break;
      case ACT_FILECHECK: DoFilecheck(); break;
      case ACT_RUN: DoRun(); break;
      default:
        WRITE_LOG("CActionManager::Run", "Procedure by ACT_RUN");
        m_window.ArmManagerTimer();
        break;
    }
  } catch (const std::exception& exception) {
    // %.1024s caps the logged exception text at 1024 characters. m_eAction is left as it was, so
    // the rearmed timer runs the same step again.
    WRITE_LOG("CActionManager::Run", "Exception Error : %.1024s",
             exception.what());
    m_window.ArmManagerTimer();
  }
}

void CActionManager::ReportError(int code) {
  // Does nothing until DoConfig has created the handler.
  if (m_pCallBack) m_pCallBack->ReportError(code);
}

void CActionManager::Close() { m_window.EndDialog(0); }

void CActionManager::SetResult(int flag, int code) {
  // Every failure path in this file passes flag 0.
  m_window.StatusRecord().nResult = flag;
  m_window.StatusRecord().nResultCode = code;
}

void CActionManager::Retry(const char* functionTag, const char* stepName) {
  // m_eAction is unchanged, so the rearmed timer makes the next tick try the same step again.
  WRITE_LOG(functionTag, "UIChange failed(%s)", stepName);
  m_window.ArmManagerTimer();
}

void CActionManager::DoConfig() {
  constexpr const char* kTag = "CActionManager::DoConfig";
  WRITE_LOG(kTag, "Procedure by ACT_CONFIG");

  // The handler is given this manager and the two static notifiers, which get the manager back as
  // pOwner.
  m_pCallBack = std::make_unique<CallBackHandler>(this, &StatusNotification, &ErrorNotification);
  m_pCallBack->m_nBrowserVersion = GetIEVer();
  WRITE_LOG(kTag, "Internet Explorer Version : %d",
           m_pCallBack->m_nBrowserVersion);
  m_pQueue = std::make_unique<CFileQueue>();

  // The main window is set before Create, so the thread has it from the start.
  m_WorkThread.SetMainWindow(m_window.GetSafeHwnd());
  m_WorkThread.Create(nullptr);
  // Both the thread and its stop event must exist; otherwise the run ends with
  // ERROR_THREAD_CREATE.
  if (!m_WorkThread.HasThread() || !m_WorkThread.HasStopEvent()) {
    WRITE_LOG(kTag, "Thread handle create error.");
    ReportError(ERROR_THREAD_CREATE);
    SetResult(0, ERROR_THREAD_CREATE);
    Close();
    return;
  }

  // The record is cleared before it is filled, so no value from an earlier run is left in it.
  m_LauncherConfig.Clear();
  m_LauncherConfig.hMainWnd = m_window.GetSafeHwnd();
  m_LauncherConfig.szConfigURL = CVAVezedudoApp::Instance().GetConfigURL();

  m_pAction = CConfigAction::GetInstance();
  WRITE_LOG(kTag, "ConfigAction is run.");
  // On failure the action's own error code is both reported and recorded as the result code.
  if (!m_pAction->Run(&m_LauncherConfig)) {
    WRITE_LOG(kTag, "Run error is ConfigAction");
    const int error = m_pAction->GetError();
    ReportError(error);
    SetResult(0, error);
    Close();
    return;
  }

  // Every "v2" anywhere in the UI URL is replaced with "v3", for example ".../v2/main" becomes
  // ".../v3/main".
  if (!KeepsUiUrlVersion(m_LauncherConfig.szGameCode)) {
    std::string uiUrl = m_LauncherConfig.szUIURL.str();
    ReplaceAll(uiUrl, "v2", "v3");
    m_LauncherConfig.szUIURL = uiUrl;
  }

  m_window.SetPageUrl(m_LauncherConfig.szUIURL);
  m_window.SetGameName(m_LauncherConfig.szGameName);
  m_window.SetGameCodeText(m_LauncherConfig.szGameCode);
  m_window.SetSkinDialog(kMainSkinBitmap);
  m_strFavorite = m_LauncherConfig.szFavorite.str();

  // Read from the launcher's configuration file with an empty default; it is used only for the
  // install-refusal check below.
  const std::string registryGameCode = host::GetPrivateProfileString(
      "Registry", "RegistryGameCode", "", kPathCapacity, LauncherFilePath(CONFIG_INI_NAME));
  const std::string statusFile = LauncherFilePath("VAVezedudoStatus.ini");

  // For an installed client, a status file selects the file check (m_bStatusFile makes DoFilecheck
  // show its notice); otherwise the patch step runs.
  if (CheckInstalled()) {
    WRITE_LOG(kTag, "This game was installed.");
    if (host::PathExists(statusFile)) {
      m_bStatusFile = TRUE;
      m_eAction = ACT_FILECHECK;
    } else {
      m_eAction = ACT_PATCH;
    }
    return;
  }
  WRITE_LOG(kTag, "This game was not installed.");
  if (IsInstallRefused(registryGameCode)) {
    // The manager's timer is stopped before the message box is shown, and the run then closes.
    m_window.KillManagerTimer();
    ShowMessageBox(MSGBOX_INFORMATION, Text(142), Text(203), 0);
    // The run ends without the client it is for; the record says so, unlike the original.
    SetResult(0, ERROR_INSTALL_PATH);
    Close();
    return;
  }
  m_eAction = ACT_SETTING;
}

BOOL CActionManager::CheckInstalled() {
  constexpr const char* kTag = "CActionManager::CheckInstalled";
  WRITE_LOG(kTag, "CActionManager::CheckInstalled Function is Start.");
  const host::RegistryRoot root = InstallRoot(m_LauncherConfig);
  // A szRegistryPath of "A\B" gives the key "SOFTWARE\A\B" under the root chosen by InstallRoot.
  const std::string keyName = "SOFTWARE\\" + m_LauncherConfig.szRegistryPath.str();

  host::RegistryKey key;
  if (host::RegistryKey::Open(root, keyName, key) != host::ERROR_SUCCESS) {
    WRITE_LOG(kTag, "CActionManager::CheckInstalled Registry Error(1) : %d",
             LastError());
    return FALSE;
  }
  std::string installFolder;
  if (key.QueryString(m_LauncherConfig.szRegistryInstallPath, kRegistryValueBytes, installFolder) !=
      host::ERROR_SUCCESS) {
    WRITE_LOG(kTag, "CActionManager::CheckInstalled Registry Error(3) : %d",
             LastError());
    return FALSE;
  }
  // A value that is present but empty counts as not installed.
  if (installFolder.empty()) {
    WRITE_LOG(kTag, "CActionManager::CheckInstalled Registry Error(2) : %d",
             LastError());
    return FALSE;
  }

  host::RegistryKey executeKey;
  if (host::RegistryKey::Open(root, keyName, executeKey) != host::ERROR_SUCCESS) {
    WRITE_LOG(kTag, "CActionManager::CheckInstalled Registry Error(4) : %d",
             LastError());
    return FALSE;
  }
  std::string executePath;
  if (executeKey.QueryString(m_LauncherConfig.szRegistryExecutePath, kRegistryValueBytes,
                             executePath) != host::ERROR_SUCCESS) {
    WRITE_LOG(kTag, "CActionManager::CheckInstalled Registry Error(5) : %d",
             LastError());
    return FALSE;
  }
  if (executePath.empty()) {
    WRITE_LOG(kTag, "CActionManager::CheckInstalled Registry Error(6) : %d",
             LastError());
    return FALSE;
  }
  // The answer rests on the scan alone: an empty install folder, or one with only empty
  // subfolders, counts as not installed. The execute path is never checked on disk.
  return ScanForFile(installFolder);
}

int CActionManager::GetIEVer() {
  constexpr const char* kTag = "CActionManager::GetIEVer";
  host::RegistryKey key;
  if (host::RegistryKey::Open(host::RegistryRoot::LocalMachine,
                              "Software\\Microsoft\\Internet Explorer", key) != host::ERROR_SUCCESS) {
    WRITE_LOG(kTag, "RegOpenKeyEx Error(%d)", LastError());
    return kDefaultIeVersion;
  }
  std::string version;
  if (key.QueryString("Version", kIeVersionBytes, version) != host::ERROR_SUCCESS) {
    WRITE_LOG(kTag, "RegQueryValueEx Error(%d).", LastError());
    return kDefaultIeVersion;
  }
  // atoi reads only the leading digits, so "11.0.9600" gives 11; a value that is not numeric gives
  // 0, not 6.
  return std::atoi(version.c_str());
}

void CActionManager::DoSetting() {
  constexpr const char* kTag = "CActionManager::DoSetting";
  WRITE_LOG(kTag, "Procedure by ACT_SETTING");
  // Nothing is run until the window has switched to the setting view.
  if (!m_window.UIChange(ACT_SETTING)) return Retry(kTag, "ACT_SETTING");

  m_pAction = CSettingAction::GetInstance();
  WRITE_LOG(kTag, "SettingAction is run.");
  if (!m_pAction->Run(&m_LauncherConfig)) {
    WRITE_LOG(kTag, "Run error is SettingAction");
    ReportError(m_pAction->GetError());
    SetResult(0, ERROR_SETTING);
    Close();
    return;
  }

  // A folder configured on drive C: is proposed on the drive that holds the system folder.
  const std::string installPath = m_LauncherConfig.szInstallPath.str();
  std::string proposal = installPath;
  const std::optional<std::string> windowsFolder = host::GetSpecialFolderPath(host::CSIDL_WINDOWS);
  if (!windowsFolder) {
    WRITE_LOG(kTag, "Get windows path(CSIDL_WINDOWS) failed.");
  } else {
    // min guards against a system folder path shorter than two characters; "D:\Windows" gives
    // "D:".
    const std::string drive = windowsFolder->substr(0, std::min<std::size_t>(2, windowsFolder->size()));
    // Every "C:\" is removed, wherever it stands: "C:\Games\X" with drive "D:" becomes
    // "D:\Games\X".
    if (!drive.empty() && installPath.find("C:\\") != std::string::npos) {
      std::string rest = installPath;
      ReplaceAll(rest, "C:\\", "");
      proposal = drive + "\\" + rest;
    }
  }
  m_window.SetPathText(proposal);
  // UpdateData runs after the text is set, so the window shows the proposal.
  m_window.UpdateData();
  m_eAction = ACT_DOWNLOAD;
}

void CActionManager::EndUnavailableStep(const char* functionTag, int code,
                                        int WINDOW_STATUS_RECORD::*phase) {
  WRITE_LOG(functionTag, "This step's job is not available in this build; the run ends with error %d.", code);
  if (phase != nullptr) m_window.StatusRecord().*phase = PHASE_FAILED;
  ReportError(code);
  SetResult(0, code);
  Close();
}

void CActionManager::DoDownload() {
  constexpr const char* kTag = "CActionManager::DoDownload";
  WRITE_LOG(kTag, "Procedure by ACT_DOWNLOAD");
  // Reset on every download step; only the full-data route sets it, and DoInstall passes it on to
  // InstallPackage.
  m_bFullData = FALSE;
  if (m_bUserFolder) host::CreateDirectories(m_LauncherConfig.szDownloadPath.str());
  m_window.StatusRecord().nDownload = PHASE_RUNNING;
  if (!m_window.UIChange(ACT_DOWNLOAD)) return Retry(kTag, "ACT_DOWNLOAD");

  const std::string gameCode = m_LauncherConfig.szGameCode.str();
  // For package games, a missing FULLDATA key leads to CDDownload. A FullDataPath that cannot be
  // read falls through to the setup route below.
  if (UsesPackageInstall(gameCode)) {
    host::RegistryKey key;
    if (host::RegistryKey::Open(host::RegistryRoot::LocalMachine, kFullDataKey, key) != host::ERROR_SUCCESS)
      return CDDownload();
    std::string fullDataPath;
    if (key.QueryString("FullDataPath", kFullDataPathBytes, fullDataPath) == host::ERROR_SUCCESS) {
      if (!CheckFullData(fullDataPath)) return CDDownload();
      WRITE_LOG(kTag, "Change DownloadAction -> Installaction.");
      // The install then reads its packages from the full-data folder instead of downloading them.
      m_LauncherConfig.szDownloadPath = fullDataPath;
      m_pAction = CInstallPackageAction::GetInstance();
      if (!m_pAction->Run(&m_LauncherConfig)) return EndStepWithActionError(kTag, "DownloadAction", &WINDOW_STATUS_RECORD::nDownload);
      m_bFullData = TRUE;
      m_eAction = ACT_INSTALL;
      // The timer is armed here so the install step runs on the next tick.
      m_window.ArmManagerTimer();
      return;
    }
  }

  // The setup route: one program, fetched from the folder the configuration downloads from.
  const std::string setupPath = SetupProgramPath(m_LauncherConfig.szDownloadPath.str(), m_LauncherConfig.szRegistryPath.str());
  auto target = std::make_unique<COrluneFile>();
  target->SetFilePath(setupPath);
  // The URL is the download URL's folder plus the file name after the last backslash; a path with
  // no backslash is used whole, because rfind's npos plus one is 0. An empty path is queued with
  // no URL.
  if (!setupPath.empty())
    target->SetUrl(SplitUrl(m_LauncherConfig.szDownloadURL.str()).folder + setupPath.substr(setupPath.rfind('\\') + 1));
  m_pQueue->pushItem(std::move(target));
  // The job receives raw pointers to the queue filled above and to the handler, both of which stay
  // owned by the manager.
  m_WorkThread.SetJob(new CInstallDownload(m_pQueue.get(), m_pCallBack.get(), m_LauncherConfig.hMainWnd));
}

BOOL CActionManager::CheckFullData(const std::string& folder) const {
  const std::string list = folder + "\\VELIRO.ini";
  if (!host::PathExists(list)) return FALSE;
  // A missing Count reads as 0, so no package is checked and only the install program must exist.
  const int count = static_cast<int>(host::GetPrivateProfileInt("SETUP", "Count", 0, list));
  for (int index = 0; index < count; ++index) {
    // Count 3 requires VELIRO_000.Gz, VELIRO_001.Gz and VELIRO_002.Gz; index 10 would look for
    // VELIRO_0010.Gz.
    if (!host::PathExists(folder + "\\VELIRO_00" + std::to_string(index) + ".Gz")) return FALSE;
  }
  const std::string execute = host::GetPrivateProfileString("SETUP", "Execute", "", kPathCapacity, list);
  return host::PathExists(folder + "\\" + execute) ? TRUE : FALSE;
}

void CActionManager::CDDownload() {
  constexpr const char* kTag = "CActionManager::CDDownload";
  m_pAction = CDownloadAction::GetInstance();
  WRITE_LOG(kTag, "DownloadAction is run.");
  if (!m_pAction->Run(&m_LauncherConfig)) return EndStepWithActionError(kTag, "DownloadAction", &WINDOW_STATUS_RECORD::nDownload);

  WRITE_LOG(kTag, "Multi file download start.");
  const std::string downloadFolder = m_LauncherConfig.szDownloadPath.str();
  const UrlParts url = SplitUrl(m_LauncherConfig.szDownloadURL.str());
  // The package list is the file named by the last part of the download URL, read from the
  // download folder.
  const PackageList list = PackageList::Read(downloadFolder + "\\" + url.name);
  if (list.count == 0) {
    // Nothing to fetch would leave the window waiting for ever; the player is told instead.
    WRITE_LOG(kTag, "The package list names no package.");
    m_window.StatusRecord().nDownload = PHASE_FAILED;
    ReportError(ERROR_QUEUE_EMPTY);
    SetResult(0, ERROR_QUEUE_EMPTY);
    Close();
    return;
  }
  // The install program is queued first, then every listed file, each fetched from the download
  // URL's folder.
  std::vector<std::string> names{list.execute};
  names.insert(names.end(), list.files.begin(), list.files.end());
  for (const std::string& name : names) {
    auto target = std::make_unique<COrluneFile>();
    target->SetFilePath(downloadFolder + "\\" + name);
    target->SetUrl(url.folder + name);
    m_pQueue->pushItem(std::move(target));
  }
  m_WorkThread.SetJob(new CInstallDownload(m_pQueue.get(), m_pCallBack.get(), m_LauncherConfig.hMainWnd));
}

void CActionManager::EndStepWithActionError(const char* functionTag, const char* actionName,
                                            int WINDOW_STATUS_RECORD::*phase) {
  WRITE_LOG(functionTag, "Run error is %s", actionName);
  // The error is read from the action that just failed, before the window closes.
  const int error = m_pAction->GetError();
  ReportError(error);
  m_window.StatusRecord().*phase = PHASE_FAILED;
  SetResult(0, error);
  Close();
}

void CActionManager::DoInstall() {
  constexpr const char* kTag = "CActionManager::DoInstall";
  WRITE_LOG(kTag, "Procedure by ACT_INSTALL");
  m_window.StatusRecord().nInstall = PHASE_RUNNING;
  if (!m_window.UIChange(ACT_INSTALL)) return Retry(kTag, "ACT_INSTALL");
  // Any items left from the download step are dropped before the install.
  if (m_pQueue) m_pQueue->clearItems();
  m_pAction = CInstallAction::GetInstance();
  WRITE_LOG(kTag, "InstallAction is run.");
  if (!m_pAction->Run(&m_LauncherConfig)) {
    WRITE_LOG(kTag, "Run error is InstallAction");
    ReportError(m_pAction->GetError());
    m_window.StatusRecord().nInstall = PHASE_FAILED;
    // The report carries the action's own error, while the recorded result code is always
    // ERROR_INSTALL_UNKNOWN.
    SetResult(0, ERROR_INSTALL_UNKNOWN);
    Close();
    return;
  }
  const std::string installFolder = m_LauncherConfig.szInstallPath.str();
  WRITE_LOG_TEXT(kTag, installFolder);

  const std::string downloadFolder = m_LauncherConfig.szDownloadPath.str();
  const std::string registryPath = m_LauncherConfig.szRegistryPath.str();
  std::string setupPath = SetupProgramPath(downloadFolder, registryPath);
  // Only for package games whose registry path contains a backslash, and whose list names at least
  // one package, is the list's install program used instead of the default setup program.
  if (UsesPackageInstall(m_LauncherConfig.szGameCode.str()) && registryPath.find('\\') != std::string::npos) {
    const PackageList list = PackageList::Read(downloadFolder + "\\" + SplitUrl(m_LauncherConfig.szDownloadURL.str()).name);
    if (list.count != 0) setupPath = downloadFolder + "\\" + list.execute;
  }
  // The job gets the favourites list and whether the packages came from the full-data folder.
  auto job = std::make_unique<InstallPackage>(m_pCallBack.get(), &m_arrFavorite, m_LauncherConfig.hMainWnd, m_bFullData);
  job->SetInstallPath(installFolder);
  job->SetSetupPath(setupPath);
  // release gives up the unique_ptr's hold, so the job is not deleted here and SetJob's side is
  // left with the only pointer.
  m_WorkThread.SetJob(job.release());
}

void CActionManager::DoPatch() {
  constexpr const char* kTag = "CActionManager::DoPatch";
  WRITE_LOG(kTag, "Procedure by ACT_PATCH");
  m_window.StatusRecord().nPatch = PHASE_RUNNING;
  if (!m_window.UIChange(ACT_PATCH)) return Retry(kTag, "ACT_PATCH");
  // Once the window shows the patch view, this step always ends the run.
  EndUnavailableStep(kTag, ERROR_PATCH_FAILED, &WINDOW_STATUS_RECORD::nPatch);
}

void CActionManager::DoFilecheck() {
  constexpr const char* kTag = "CActionManager::DoFilecheck";
  WRITE_LOG(kTag, "Procedure by ACT_FILECHECK");
  if (!m_window.UIChange(ACT_FILECHECK)) return Retry(kTag, "ACT_FILECHECK");
  // The notice appears only when DoConfig found the status file; the run then ends with no phase
  // marked.
  if (m_bStatusFile) ShowMessageBox(MSGBOX_INFORMATION, Text(141), Text(143), 0);
  EndUnavailableStep(kTag, ERROR_JOB_FAULT, nullptr);
}

void CActionManager::DoAsterRun() {
  constexpr const char* kTag = "CActionManager::DoAsterRun";
  WRITE_LOG(kTag, "Procedure by ACT_ASTER_RUN");
  // The path text is set before UIChange, so it is set again on each retry. m_eAction is left
  // unchanged while the window waits for the player's command.
  m_window.SetPathText(m_LauncherConfig.szInstallPath);
  if (!m_window.UIChange(ACT_ASTER_RUN)) return Retry(kTag, "ACT_ASTER_RUN");
}

void CActionManager::DoRun() {
  constexpr const char* kTag = "CActionManager::DoRun";
  WRITE_LOG(kTag, "Procedure by ACT_RUN");
  // As in DoAsterRun: the path text is set first, and the step waits for a command without
  // advancing m_eAction.
  m_window.SetPathText(m_LauncherConfig.szInstallPath);
  if (!m_window.UIChange(ACT_RUN)) return Retry(kTag, "ACT_RUN");
}

void CActionManager::Abort() {
  WRITE_LOG("CActionManager::Abort", "Abort is Start.");
  // The record is cleared before the worker thread is shut down.
  m_LauncherConfig.Clear();
  m_WorkThread.Shutdown();
  WRITE_LOG("CActionManager::Abort", "Abort is End.");
}

void CActionManager::AddFavoriteEntry() {
  // Nothing prevents duplicates: each call with the box ticked appends the entry again.
  if (m_window.IsFavoriteChecked() && !m_strFavorite.empty()) m_arrFavorite.push_back(m_strFavorite);
}

// The handler's owner is the manager of one window: its messages go to that window, whichever
// window the application shows.
host::HWND CActionManager::OwnerWindow(const CActionManager* pOwner) noexcept {
  return pOwner != nullptr ? pOwner->m_window.GetSafeHwnd() : host::kNoWindow;
}

void CActionManager::StatusNotification(CActionManager* pOwner, CallBackHandler* pHandler) {
  const host::HWND mainWindow = OwnerWindow(pOwner);
  // A missing window or handler drops the notice silently.
  if (mainWindow == host::kNoWindow || pHandler == nullptr) return;
  UINT message = 0;
  // An unknown m_nKind sends nothing.
  switch (pHandler->m_nKind) {
    case CALLBACK_KIND_DOWNLOAD: message = WM_DOWNLOAD_STATUS; break;
    case CALLBACK_KIND_INSTALL: message = WM_INSTALL_STATUS; break;
    case CALLBACK_KIND_PATCH: message = WM_PATCH_STATUS; break;
    case CALLBACK_KIND_FILECHECK: message = WM_FILECHECK_STATUS; break;
    default: return;
  }
  // SendMessage blocks the worker until the window has handled the notice, so the handler pointed
  // to by wParam stays valid while the window reads it.
  host::SendMessage(mainWindow, message, reinterpret_cast<host::WPARAM>(pHandler), 0);
}

void CActionManager::ErrorNotification(CActionManager* pOwner, ERROR_RECORD* pRecord) {
  const host::HWND mainWindow = OwnerWindow(pOwner);
  if (mainWindow == host::kNoWindow) return;
  // The record pointer is sent as it is, even when it is null.
  host::SendMessage(mainWindow, WM_REPORT_ERROR, reinterpret_cast<host::WPARAM>(pRecord), 0);
}

}  // namespace veliro
