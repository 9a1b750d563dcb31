/*
 * Runs the two install-route jobs on the worker thread and reports their outcomes to the window.
 * Each Action drives a job from src/install, passing the worker's stop token and the callback
 * handler as the progress sink. Finish then turns the JobOutcome into the worker state, error
 * boxes and a failure record sent as WM_WINDOW_STATUS. ActionError logs a fault through
 * WriteFaultRecord.
 */
#include "app/install_jobs.h"

#include "app/window_message_ids.h"
#include "app/window_message_records.h"
#include "base/error_codes.h"
#include "base/log.h"
#include "base/message_box.h"
#include "install/error_record.h"

namespace veliro {
namespace {

// The window's result record: the run failed with `code`.
void SendFailure(host::HWND window, int code) {
  // nResult 0 marks the run as failed. The record is passed by address, so the window must read it
  // during the send. Without a window, the failure goes unreported here.
  WINDOW_STATUS_RECORD record;
  record.nResult = 0;
  record.nResultCode = code;
  if (window != host::kNoWindow) host::SendMessage(window, WM_WINDOW_STATUS, reinterpret_cast<host::WPARAM>(&record), 0);
}

// Tells the window: the code's message through the handler, then the result record.
void ReportCode(CallBackHandler& handler, host::HWND window, int code, const std::string& file) {
  handler.ReportError(code, file);
  SendFailure(window, code);
}

// The job's end as the worker thread sees it: TRUE when it finished (or has nothing to do).
// A file error is shown in a box of its own; the result record then carries `fileErrorCode`, so
// the run counts as failed.
BOOL Finish(CWorkerImp& job, const JobOutcome& outcome, CallBackHandler& handler, host::HWND window,
            int fileErrorCode) {
  // Each part of the outcome is handled on its own. An outcome with both an error code and
  // exception text sends two failure records, and the second carries fileErrorCode.
  if (outcome.ended) job.SetState(WORK_END);
  if (outcome.errorCode != 0) ReportCode(handler, window, outcome.errorCode, outcome.errorFile);
  if (!outcome.exceptionText.empty()) {
    ShowMessageBox(MSGBOX_INFORMATION, "죄송합니다.", outcome.exceptionText, 0);
    SendFailure(window, fileErrorCode);
  }
  return outcome.succeeded ? TRUE : FALSE;
}

// The worker's stop token goes into the transfer options, so stopping the thread reaches the job's
// transfers.
JobContext ContextOf(const CWorkerImp& job, ProgressSink* progress) {
  TransferOptions options;
  options.stop = job.StopToken();
  return JobContext{progress, options};
}

// The handler may be null, and then only the log is written. The detailed JobErrorRecord is logged
// only for ERROR_JOB_FAULT.
void WriteFaultRecord(const char* tag, CallBackHandler* handler, int code, const JobErrorRecord& record) {
  WRITE_LOG(tag, "start.");
  if (handler) handler->ReportError(code);
  WRITE_LOG(tag, "dwErrorCode(%d)", code);
  if (code == ERROR_JOB_FAULT) JobErrorRecord::Write(tag, record);
  WRITE_LOG(tag, "end.");
}

}  // namespace

CInstallDownload::CInstallDownload(CFileQueue* pQueue, CallBackHandler* pCallBack, host::HWND hMainWnd)
    : m_pQueue(pQueue), m_pCallBack(pCallBack), m_hMainWnd(hMainWnd) {
  // A null handler is allowed here; Action then returns FALSE without reporting anything.
  if (m_pCallBack) m_pCallBack->m_nKind = CALLBACK_KIND_DOWNLOAD;
}

BOOL CInstallDownload::Action() {
  if (m_pCallBack == nullptr) return FALSE;
  if (m_pQueue == nullptr) {
    WRITE_LOG("CInstallDownload::Action", "Download Action start.");
    WRITE_LOG("CInstallDownload::Action", "File Queue Error.");
    ReportCode(*m_pCallBack, m_hMainWnd, ERROR_NO_DOWNLOAD_QUEUE, {});
    return FALSE;
  }
  SetState(WORK_START);
  std::vector<std::unique_ptr<COrluneFile>> targets;
  // The size is read once, so exactly the items present now are drained, in the order the queue
  // pops them.
  for (std::size_t count = m_pQueue->sizeItem(); count > 0; --count) targets.push_back(m_pQueue->popItem());
  InstallDownloadJob job(*m_pCallBack);
  const JobOutcome outcome = job.Run(std::move(targets), ContextOf(*this, m_pCallBack));
  return Finish(*this, outcome, *m_pCallBack, m_hMainWnd, ERROR_DOWNLOAD_FAILED);
}

void CInstallDownload::ActionError(int nCode) {
  // The download record carries no program path, unlike the install record below.
  WriteFaultRecord("CInstallDownload::ActionError", m_pCallBack, nCode,
                   JobErrorRecord{"Download", ConfiguredGameCode(), {}});
}

InstallPackage::InstallPackage(CallBackHandler* pCallBack, const std::vector<std::string>* pFavorites,
                               host::HWND hMainWnd, BOOL bFullData)
    : m_pCallBack(pCallBack),
      m_hMainWnd(hMainWnd),
      m_job(*pCallBack, pFavorites ? *pFavorites : std::vector<std::string>{}, bFullData != FALSE) {
  m_pCallBack->m_nKind = CALLBACK_KIND_INSTALL;
}

BOOL InstallPackage::Action() {
  SetState(WORK_START);
  const JobOutcome outcome = m_job.Run(ContextOf(*this, m_pCallBack));
  return Finish(*this, outcome, *m_pCallBack, m_hMainWnd, ERROR_INSTALL_UNKNOWN);
}

void InstallPackage::ActionError(int nCode) {
  if (nCode == ERROR_JOB_FAULT) WRITE_LOG("InstallPackage::ActionError", "ActionError : Code 800");
  WriteFaultRecord("InstallPackage::ActionError", m_pCallBack, nCode,
                   JobErrorRecord{"Install", ConfiguredGameCode(), m_job.InstallProgram()});
}

}  // namespace veliro
