/*
 * Patches an installed client in a fixed order: Action guards Run against exceptions, Run prepares
 * the add-on module when the game code matches, fetches the list through PatchListDownload,
 * decodes it and loads it into a CPatchList, and RunCommands executes the kept commands one by
 * one. The first command that fails, or still needs an update after running, ends the job through
 * Fail, which sets the end state and reports the code to the sink and to the failed reply. A stop
 * request ends it through Stopped instead. m_strListPath is shared along the way: it names the
 * download folder, then the fetched list, then the decoded list, and m_nListError carries the
 * fetch's failure reason back to Run.
 */
#include "patch/patch_download.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>
#include <string>

#include "base/error_codes.h"
#include "base/job_context.h"
#include "base/launcher_folder.h"
#include "base/log.h"
#include "base/message_box.h"
#include "patch/command_file.h"
#include "patch/list_file_fetch.h"
#include "patch/system_time.h"
#include "patch/vavezedudo_addon.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/paths.h"

namespace veliro {
namespace {

constexpr const char* kActionTag = "CPatchDownload::Action";
constexpr const char* kListTag = "CPatchDownload::PatchListDownload";
constexpr const char* kDeleteTag = "CPatchDownload::DeleteFolderRecursive";
constexpr std::string_view kLauncherData = "launcherdata.xml";
// Each of these passes calls FetchListFile once; only a short or status-less fetch leads to
// another pass.
constexpr int kListPasses = 4;
constexpr int kListReconnections = 50;
constexpr std::size_t kRuleWidth = 102;

int LastError() { return static_cast<int>(host::GetLastError()); }

// A code matches anywhere in the text, so "X300146" also counts as an add-on game code.
bool ContainsAddOnGameCode(std::string_view gameCode) {
  for (const std::string_view code : {"201107", "300146", "401107"}) {
    if (gameCode.find(code) != std::string_view::npos) return true;
  }
  return false;
}


// Why a file command still has work after it ran: the target's time or size against the list's.
std::string MismatchDetail(const CCommandFile& command, bool addOn) {
  // Stays empty when the target's info cannot be read, which gives "Size: Unknown (list size)".
  std::optional<std::uint64_t> size;
  FILETIME lastWrite{};
  if (addOn) {
    if (const auto info = g_VAVezedudoAddOn.GetFileInfo(command.TargetPath())) {
      size = info->size;
      lastWrite = info->lastWrite;
    }
  } else if (const auto times = host::GetFileTimes(command.TargetPath())) {
    size = host::GetFileSize(command.TargetPath());
    lastWrite = times->lastWrite;
  }
  // snprintf cuts a longer text at 159 characters instead of overrunning the buffer.
  char text[160];
  if (!size) {
    std::snprintf(text, sizeof text, "Size: Unknown (%llu)",
                  static_cast<unsigned long long>(command.GetFileSize()));
  } else if (*size == command.GetFileSize()) {
    SYSTEMTIME listTime;
    command.GetTime(listTime);
    std::snprintf(text, sizeof text, "Date: %s\n(%s)",
                  FormatSystemTime(SystemTimeFromFileTime(lastWrite), '-').c_str(),
                  FormatSystemTime(listTime, '-').c_str());
  } else {
    std::snprintf(text, sizeof text, "Size: %llu (%llu)", static_cast<unsigned long long>(*size),
                  static_cast<unsigned long long>(command.GetFileSize()));
  }
  return text;
}

// A link is removed as a link: what it points to may lie outside the folder being emptied.
bool IsLink(const std::string& path) {
  // A path that cannot be converted counts as no link; the error_code keeps is_symlink from
  // throwing.
  const auto hostPath = host::ToHostPath(path);
  std::error_code error;
  return hostPath && std::filesystem::is_symlink(*hostPath, error);
}

}  // namespace

// The list path starts as the download folder until PatchListDownload joins the file name to it.
CPatchDownload::CPatchDownload(PatchJobSettings settings, ProgressSink* handler,
                               TransferOptions transfer)
    : m_settings(std::move(settings)),
      m_pCallBack(handler),
      m_transfer(std::move(transfer)),
      m_bAddOn(ContainsAddOnGameCode(m_settings.gameCode)),
      m_strListPath(m_settings.downloadFolder) {
  if (m_pCallBack) m_pCallBack->m_nKind = CALLBACK_KIND_PATCH;
}

void CPatchDownload::ActionError(int nCode) {
  if (m_pCallBack) m_pCallBack->ReportError(nCode);
}

// Returns FALSE so every failing path can end with "return Fail(...)"; in the bool PrepareAddOn it
// becomes false.
BOOL CPatchDownload::Fail(int code, std::string_view fileText) {
  SetState(WORK_END);
  if (m_pCallBack) m_pCallBack->ReportError(code, fileText);
  if (Replies().failed) Replies().failed(code);
  return FALSE;
}

BOOL CPatchDownload::Stopped() {
  WRITE_LOG(kActionTag, "Stop requested.");
  ReleaseAddOn();
  SetState(WORK_END);
  return FALSE;
}

// Called on most exit paths; without the add-on game code it does nothing.
void CPatchDownload::ReleaseAddOn() {
  if (m_bAddOn) g_VAVezedudoAddOn.Release();
}

BOOL CPatchDownload::Action() {
  try {
    return Run();
  } catch (const std::exception& exception) {
    WRITE_LOG(kActionTag, "Exception Error : %.1024s", exception.what());
    ShowMessageBox(MSGBOX_INFORMATION, "죄송합니다.", exception.what());
    SetState(WORK_END);
    return FALSE;
  }
}

bool CPatchDownload::PrepareAddOn() {
  WRITE_LOG(kActionTag, "Patch Type is Veliro.");
  // The launcher data file is deleted on every path after Load is tried, whether the add-on loads,
  // the client is running or Initialize succeeds or fails.
  const std::string launcherData = LauncherFilePath(kLauncherData);
  if (!g_VAVezedudoAddOn.Load(LauncherFolder(), m_settings.serverType)) {
    WRITE_LOG(kActionTag, "Veliro DLL file. Initialize failed.");
    host::DeleteFile(launcherData);
    return Fail(ERROR_ADDON_LOAD);
  }
  if (!g_VAVezedudoAddOn.CheckRunProcess()) {
    WRITE_LOG(kActionTag, "Veliro Client is running.");
    host::DeleteFile(launcherData);
    return Fail(ERROR_CLIENT_RUNNING);
  }
  const bool initialized = g_VAVezedudoAddOn.Initialize(m_settings.installFolder, launcherData);
  host::DeleteFile(launcherData);
  if (!initialized) {
    WRITE_LOG(kActionTag, "Veliro DLL file. Initialize faield.");
    return Fail(ERROR_ADDON_INIT);
  }
  return true;
}

BOOL CPatchDownload::Run() {
  WRITE_LOG(kActionTag, "PatchDownload Action start.");
  WRITE_LOG(kActionTag, "CWorkerImp::WORK_START");
  SetState(WORK_START);
  // The job's stop token goes into the transfer options so the list fetch, the decoding and every
  // command see a stop request.
  m_transfer.stop = StopToken();
  if (m_bAddOn && !PrepareAddOn()) return FALSE;

  if (m_pCallBack) {
    m_pCallBack->m_nStage = STATUS_STARTED;
    m_pCallBack->m_nDone = 0;
    m_pCallBack->m_nStepDone = 0;
    m_pCallBack->Notify();
  }
  if (!PatchListDownload(m_settings.patchListUrl)) {
    WRITE_LOG(kActionTag, "PatchList[%s] Download Error", m_settings.patchListUrl.c_str());
    host::DeleteFile(m_strListPath);
    // A stop request is checked before the error is reported, so a cancelled fetch ends without an
    // error report.
    if (IsCancelled()) return Stopped();
    SetState(WORK_END);
    if (m_bAddOn) {
      WRITE_LOG(kActionTag, "g_VAVezedudoAddOn.destroy");
      ReleaseAddOn();
    }
    return Fail(m_nListError);
  }

  const MacroTable macros = ListMacros(m_settings.installFolder, m_settings.patchBaseUrl);
  m_nListTotal = 0;
  if (m_pCallBack) m_pCallBack->m_nStage = STATUS_WORKING;
  WRITE_LOG(kActionTag, "CPatchList Load");
  // From here the list path names the decoded copy, so LocalListPath reports it and the later
  // deletes remove it.
  const std::string decodedPath = DecodeFetchedList(m_strListPath, m_transfer.stop);
  m_strListPath = decodedPath;
  if (IsCancelled()) {
    host::DeleteFile(decodedPath);
    return Stopped();
  }

  CPatchList list;
  // When the file cannot be opened, no command runs but the job still ends with TRUE; passing
  // false keeps archives and applies the runtime-library rule for the game code.
  if (list.Load(decodedPath, m_nListTotal, macros, false, m_settings.gameCode)) {
    if (!RunCommands(list, decodedPath)) return FALSE;
  }
  ReleaseAddOn();

  if (m_pCallBack) {
    m_pCallBack->m_nStage = STATUS_CLOSE;
    m_pCallBack->Notify();
  }
  host::DeleteFile(decodedPath);
  WRITE_LOG(kActionTag, "Delete PatchList (%s)", decodedPath.c_str());
  SetState(WORK_END);
  WRITE_LOG(kActionTag, "PatchDownload Action end.");
  return TRUE;
}

BOOL CPatchDownload::RunCommands(CPatchList& list, const std::string& decodedPath) {
  const std::string rule(kRuleWidth, '=');
  WRITE_LOG(kActionTag, "Not Merging Process");
  if (m_pCallBack) m_pCallBack->m_nTotal = m_nListTotal;
  WRITE_LOG_TEXT(kActionTag, rule);
  WRITE_LOG(kActionTag, "CDN File Add & Download");
  WRITE_LOG_TEXT(kActionTag, rule);

  // One context shares the sink and the transfer options with every command.
  const JobContext context{m_pCallBack, m_transfer};
  const auto bang = m_settings.patchListUrl.find('!');
  for (const auto& command : list) {
    if (IsCancelled()) {
      host::DeleteFile(decodedPath);
      return Stopped();
    }
    command->GetPath(m_strCurrentPath);
    WRITE_LOG_TEXT(kActionTag, m_strCurrentPath);
    if (bang != std::string::npos && bang > 0) {
      std::string shown = m_strCurrentPath;
      if (const auto at = shown.find(m_settings.installFolder);
          !m_settings.installFolder.empty() && at != std::string::npos) {
        shown.erase(at, m_settings.installFolder.size());
      }
      WRITE_LOG(kActionTag, "Add : %s%s", m_settings.patchListUrl.substr(0, bang - 1).c_str(),
                shown.c_str());
    } else {
      WRITE_LOG(kActionTag, "Add : %s", m_strCurrentPath.c_str());
    }
    WRITE_LOG(kActionTag, "Execute");
    // Execute returning 0 means the command failed; the decoded list is removed before the failure
    // is reported.
    if (command->Execute(context) == 0) {
      WRITE_LOG(kActionTag, "Download Error : %s(%d)", m_strCurrentPath.c_str(), LastError());
      host::DeleteFile(decodedPath);
      if (IsCancelled()) return Stopped();
      SetState(WORK_END);
      const std::string name = host::WindowsFileName(m_strCurrentPath);
      ReleaseAddOn();
      return Fail(ERROR_PATCH_COMMAND, "File: " + name);
    }
    WRITE_LOG(kActionTag, "Download : %s", m_strCurrentPath.c_str());
    const int type = command->GetType();
    // A file command that still needs an update after running did not reach the list's size and
    // time; the add-on store is asked for the target's details only when the module is loaded.
    if ((type == CMD_FILE || type == CMD_GZFILE) && command->NeedUpdate() == 1) {
      WRITE_LOG(kActionTag, "Patch Error : %s(%d)", m_strCurrentPath.c_str(), LastError());
      host::DeleteFile(decodedPath);
      SetState(WORK_END);
      const auto& file = static_cast<const CCommandFile&>(*command);
      const std::string detail = MismatchDetail(file, m_bAddOn && g_VAVezedudoAddOn.IsLoaded());
      ReleaseAddOn();
      return Fail(ERROR_PATCH_FAILED, "File: " + host::WindowsFileName(file.TargetPath()) + "\n" + detail);
    }
    // Every command's GetTotalSize is added, whatever its type, and the sink's done count follows
    // it.
    m_nBytesDone += command->GetTotalSize();
    if (m_pCallBack) m_pCallBack->m_nDone = m_nBytesDone;
  }

  // For the add-on, the "Patch" folder is emptied first, since RemoveDirectory only removes an
  // empty folder.
  if (m_bAddOn) {
    const std::string patchFolder = host::JoinWindowsPath(m_settings.installFolder, "Patch");
    WRITE_LOG(kActionTag, "DeleteFolderRecursive : %s", patchFolder.c_str());
    WRITE_LOG(kActionTag, "RemoveDirectory : %s", patchFolder.c_str());
    DeleteFolderRecursive(patchFolder);
    host::RemoveDirectory(patchFolder);
  }
  WRITE_LOG_TEXT(kActionTag, rule);
  if (m_pCallBack) {
    m_pCallBack->Notify();
    // With a total of zero the byte count can never show progress, so the bar is filled
    // explicitly.
    if (m_nListTotal == 0) {
      // Nothing was measured in bytes: the bar is shown full.
      m_pCallBack->ShowFullBar();
      m_pCallBack->Notify();
    }
  }
  list.RemoveAll();
  return TRUE;
}

BOOL CPatchDownload::PatchListDownload(std::string_view url) {
  WRITE_LOG(kListTag, "start.");
  // The list's name on the server starts with "!", which the local copy drops.
  std::string name = ListFileName(url);
  if (!name.empty()) name.erase(0, 1);
  // "." or ".." joined to the download folder would name the folder itself or its parent, not a
  // file.
  if (name.empty() || name == "." || name == "..") {
    WRITE_LOG(kListTag, "pPatchlistFile Error(%d).", static_cast<int>(host::ERROR_INVALID_NAME));
    m_nListError = ERROR_PATCH_LIST_LOCAL_FILE;
    return FALSE;
  }
  m_strListPath = host::JoinWindowsPath(m_settings.downloadFolder, name);

  const ListFetchRules rules{kListTag, kListReconnections, 0};
  for (int pass = 0; pass < kListPasses; ++pass) {
    const ListFetchResult result = FetchListFile(url, m_strListPath, rules, m_transfer);
    switch (result.outcome) {
      case ListFetchOutcome::Complete:
      // A fetch reporting an empty length also counts as a finished list.
      case ListFetchOutcome::EmptyLength:
        WRITE_LOG(kListTag, "end");
        return TRUE;
      case ListFetchOutcome::NoSession:
        WRITE_LOG(kListTag, "hSession Error(%d).", LastError());
        m_nListError = ERROR_PATCH_NO_SESSION;
        return FALSE;
      case ListFetchOutcome::NotOpened:
        WRITE_LOG(kListTag, "hConnect Error(%d).", LastError());
        m_nListError = ERROR_PATCH_LIST_NOT_OPENED;
        return FALSE;
      case ListFetchOutcome::BadStatus:
        WRITE_LOG(kListTag, "szStatus(%ld) Error(%d).", result.status, LastError());
        m_nListError = ERROR_PATCH_LIST_STATUS;
        return FALSE;
      case ListFetchOutcome::FileNotOpened:
        WRITE_LOG(kListTag, "pPatchlistFile Error(%d).", LastError());
        m_nListError = ERROR_PATCH_LIST_LOCAL_FILE;
        return FALSE;
      // A server that sent no valid answer has sent no list: the pass is tried again like a short
      // one, never taken for a complete empty list.
      case ListFetchOutcome::StatusQueryFailed:
      case ListFetchOutcome::Incomplete:
        // A stop request during the retries returns without setting m_nListError, which keeps its
        // earlier value.
        if (IsCancelled()) return FALSE;
        // The last pass skips this log line, since the loop then ends with the retry message
        // below.
        if (pass + 1 < kListPasses) {
          WRITE_LOG(kListTag, "ulFileSize(%ld) == ulTotalSize(%ld)", static_cast<long>(result.length),
                    static_cast<long>(result.received));
        }
        break;
    }
  }
  // Reached only when every pass was short or got no status.
  WRITE_LOG(kListTag, "nReTryCount (%d).", kListPasses - 1);
  m_nListError = ERROR_PATCH_LIST_INCOMPLETE;
  return FALSE;
}

BOOL CPatchDownload::DeleteFolderRecursive(std::string_view folder) {
  // An empty path removes nothing and gives FALSE.
  if (folder.empty()) return FALSE;
  try {
    // The prefix ends in exactly one added backslash, so entry names join to full paths.
    const std::string prefix =
        folder.back() == '\\' ? std::string(folder) : std::string(folder) + "\\";
    for (const host::FindData& entry : host::FindFiles(prefix + "*.*")) {
      const std::string path = prefix + entry.name;
      // Read-only and system attributes are cleared first because they can make the delete or
      // removal fail.
      const bool protectedEntry =
          (entry.attributes & (host::FILE_ATTRIBUTE_READONLY | host::FILE_ATTRIBUTE_SYSTEM)) != 0;
      // Plain files and links are deleted as single entries, so a link's target is never entered.
      if ((entry.attributes & host::FILE_ATTRIBUTE_DIRECTORY) == 0 || IsLink(path)) {
        if (protectedEntry) host::SetFileAttributes(path, host::FILE_ATTRIBUTE_NORMAL);
        host::DeleteFile(path);
        continue;
      }
      // Depth first: a subfolder is emptied before it is removed; the result of the inner call is
      // ignored.
      DeleteFolderRecursive(path);
      if (protectedEntry) host::SetFileAttributes(path, host::FILE_ATTRIBUTE_NORMAL);
      host::RemoveDirectory(path);
    }
    // The result reflects only the folder's own attribute change, not whether every entry went,
    // and the folder itself stays for the caller to remove.
    return host::SetFileAttributes(folder, host::FILE_ATTRIBUTE_NORMAL);
  } catch (const std::exception& exception) {
    WRITE_LOG(kDeleteTag, "Exception Error : %s", exception.what());
    return FALSE;
  }
}

}  // namespace veliro
