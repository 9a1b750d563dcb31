#include "filecheck/file_check.h"

#include "base/error_codes.h"
#include "base/job_context.h"
#include "base/log.h"
#include "filecheck/check_status_file.h"
#include "patch/addon_mode.h"
#include "patch/list_file_fetch.h"
#include "patch/patch_list.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace veliro {
namespace {

constexpr const char* kTag = "CFileCheck::Action";
constexpr std::string_view kSunKeldarCode = "201113";
// Opens of the list's URL after the first one, each in a new session.
constexpr int kCheckListReconnections = 50;
// Empty reads tolerated before the first byte of the list.
constexpr int kEmptyReadsBeforeData = 4;
// The clean-up share of the SunKeldar check's bar: 40 parts of 60 of the bytes to fetch.
constexpr std::uint64_t kCleanupParts = 40;
constexpr std::uint64_t kFetchParts = 60;
constexpr std::uint64_t kEmptySunKeldarTotal = 200;
// The step bar of each clean-up step counts in percent.
constexpr std::uint64_t kStepPercent = 100;


}  // namespace

CFileCheck::CFileCheck(FileCheckSettings settings, ProgressSink* handler, TransferOptions transfer)
    : m_settings(std::move(settings)),
      m_pCallBack(handler),
      m_transfer(std::move(transfer)),
      m_bSunKeldar(m_settings.gameCode.find(kSunKeldarCode) != std::string::npos),
      m_strListPath(m_settings.downloadFolder) {
  if (m_pCallBack) m_pCallBack->m_nKind = CALLBACK_KIND_FILECHECK;
}

void CFileCheck::ActionError(int nCode) {
  if (m_pCallBack) m_pCallBack->ReportError(nCode);
}

BOOL CFileCheck::FailWith(int code, std::string_view file) {
  SetState(WORK_END);
  if (m_pCallBack) m_pCallBack->ReportError(code, file);
  return FALSE;
}

bool CFileCheck::DownloadCheckList() {
  const std::string name = ListFileName(m_settings.checkListUrl);
  if (name.empty()) {
    m_nError = ERROR_CHECK_LIST_LOCAL_FILE;
    return false;
  }
  m_strListPath = host::JoinWindowsPath(m_settings.downloadFolder, name);
  const ListFetchRules rules{kTag, kCheckListReconnections, kEmptyReadsBeforeData};
  const ListFetchResult result = FetchListFile(m_settings.checkListUrl, m_strListPath, rules, m_transfer);
  switch (result.outcome) {
    case ListFetchOutcome::Complete:
    case ListFetchOutcome::EmptyLength:
      return true;
    case ListFetchOutcome::NoSession:
    case ListFetchOutcome::NotOpened:
      m_nError = ERROR_CHECK_LIST_NOT_OPENED;
      return false;
    case ListFetchOutcome::StatusQueryFailed:
      m_nError = ERROR_CHECK_LIST_STATUS_QUERY;
      return false;
    case ListFetchOutcome::BadStatus:
      m_nError = ERROR_CHECK_LIST_STATUS;
      return false;
    case ListFetchOutcome::FileNotOpened:
      m_nError = ERROR_CHECK_LIST_LOCAL_FILE;
      return false;
    // A list cut short would check only part of the client and then clear the status file as if
    // all of it had been checked: the check fails and runs again next time.
    case ListFetchOutcome::Incomplete:
      WRITE_LOG(kTag, "CheckList is incomplete (%llu of %llu bytes).",
                static_cast<unsigned long long>(result.received),
                static_cast<unsigned long long>(result.length));
      m_nError = ERROR_CHECK_LIST_NOT_OPENED;
      return false;
  }
  return false;
}

BOOL CFileCheck::Action() {
  WRITE_LOG(kTag, "FileCheck Action start.");
  m_transfer.stop = StopToken();
  const std::string gameCode = ReadConfiguredGameCode();
  CreateCheckStatusFile();
  WriteCheckStatus("Action", "FileCheck");
  WriteCheckStatus("GameCode", gameCode);
  WriteCheckStatus("Status", kCheckRunning);
  WriteCheckStatus("Step", kCheckStepDownload);

  SetState(WORK_START);
  if (m_pCallBack) {
    m_pCallBack->m_nStage = STATUS_STARTED;
    m_pCallBack->m_nTotal = 0;
    m_pCallBack->m_nStepTotal = 0;
    m_pCallBack->m_nDone = 0;
    m_pCallBack->m_nStepDone = 0;
    m_pCallBack->Notify();
  }

  WRITE_LOG(kTag, "FileCheckList download");
  WRITE_LOG_TEXT(kTag, m_settings.checkListUrl);
  if (!DownloadCheckList()) {
    WRITE_LOG(kTag, "FileCheckList download is error.");
    host::DeleteFile(m_strListPath);
    if (IsCancelled()) return FALSE;
    return FailWith(m_nError);
  }

  const MacroTable macros = ListMacros(m_settings.installFolder, m_settings.installUrl);
  m_nBytesToFetch = 0;
  if (m_pCallBack) m_pCallBack->m_nStage = STATUS_WORKING;
  WRITE_LOG(kTag, "Check List Load.");
  WRITE_LOG(kTag, "Compare local files.");
  // The check list comes from the same place as the patch list and is read the same way: gzip
  // decoded, plain text passing through unchanged.
  m_strListPath = DecodeFetchedList(m_strListPath, m_transfer.stop);
  if (IsCancelled()) {
    host::DeleteFile(m_strListPath);
    return FALSE;
  }

  CPatchList list;
  if (list.Load(m_strListPath, m_nBytesToFetch, macros, m_bSunKeldar, m_settings.gameCode)) {
    if (m_bSunKeldar) {
      const std::uint64_t weight = m_nBytesToFetch / kFetchParts;
      if (m_pCallBack) {
        m_pCallBack->m_nTotal =
            m_nBytesToFetch != 0 ? m_nBytesToFetch + kCleanupParts * weight : kEmptySunKeldarTotal;
      }
      m_nBytesDone = m_nBytesToFetch != 0 ? kCleanupParts * weight : 0;
      WRITE_LOG(kTag, "FileCheck Type is SunKeldar.");
      WRITE_LOG(kTag, "Step 1. File Cleanup.");
      if (m_pCallBack) {
        m_pCallBack->m_nStepDone = 0;
        m_pCallBack->m_nStepTotal = kStepPercent;
        m_pCallBack->Notify();
        m_pCallBack->m_nStage = STATUS_WORKING;
      }
      WriteCheckStatus("Step", kCheckStepCleanup);
      WRITE_LOG(kTag, "Step 2. CRC Check.");
      if (m_pCallBack) {
        m_pCallBack->m_nStepDone = 0;
        m_pCallBack->m_nStepTotal = kStepPercent;
        m_pCallBack->Notify();
      }
    } else {
      m_nBytesDone = 0;
      // The window accepts a check whose done bytes reach its total: with files to fetch, the total
      // is what they weigh.
      if (m_pCallBack) m_pCallBack->m_nTotal = m_nBytesToFetch;
    }

    if (ReadCheckStatus("GameCode") == gameCode && ReadCheckStatus("Status") == kCheckStopAsked) {
      host::DeleteFile(m_strListPath);
      DeleteCheckStatusFile();
      if (Replies().closeLauncher) Replies().closeLauncher();
      return FALSE;
    }
    if (!ReplaceFiles(list)) return FALSE;
    list.RemoveAll();
  }

  if (m_pCallBack) {
    m_pCallBack->m_nStage = STATUS_CLOSE;
    m_pCallBack->Notify();
  }
  host::DeleteFile(m_strListPath);
  DeleteCheckStatusFile();
  SetState(WORK_END);
  WRITE_LOG(kTag, "Delete CheckList File.");
  WRITE_LOG(kTag, "FileCheck Action end.");
  return TRUE;
}

bool CFileCheck::ReplaceFiles(CPatchList& list) {
  WriteCheckStatus("Status", kCheckStopAsked);
  WriteCheckStatus("Step", kCheckStepReplace);
  const JobContext context{m_pCallBack, m_transfer};
  // The clean-up's share counts as done from the first file on, so the bar does not jump after it.
  if (m_pCallBack) m_pCallBack->m_nDone = m_nBytesDone;
  for (const auto& command : list) {
    // A stop leaves the status file: the next start checks again.
    if (IsCancelled()) {
      host::DeleteFile(m_strListPath);
      return false;
    }
    command->GetPath(m_strCurrentTarget);
    if (command->Execute(context) == 0) {
      WRITE_LOG(kTag, "Download Error..");
      host::DeleteFile(m_strListPath);
      if (IsCancelled()) return false;
      FailWith(ERROR_CHECK_COMMAND, host::WindowsFileName(m_strCurrentTarget));
      return false;
    }
    m_nBytesDone += command->GetTotalSize();
    if (m_pCallBack) {
      m_pCallBack->m_nDone = m_nBytesDone;
      m_pCallBack->Notify();
    }
  }
  if (m_pCallBack) {
    m_pCallBack->Notify();
    if (m_nBytesToFetch == 0) {
      m_pCallBack->ShowFullBar();
      m_pCallBack->Notify();
    }
  }
  return true;
}

}  // namespace veliro
