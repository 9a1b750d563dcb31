#include "app/work_thread.h"

#include "app/callback_handler.h"
#include "app/window_message_ids.h"
#include "app/window_message_records.h"
#include "base/error_codes.h"

namespace veliro {

CWorkThread::~CWorkThread() {
  // The thread calls Run and OnThreadError of this object, so it must be gone before the members
  // are; a running job sees its cancellation check and ends its Action.
  JoinThread();
}

BOOL CWorkThread::Create(CWorkerImp* pJob) {
  if (IsActive()) return FALSE;
  if (!HasThread()) RenewStopRequest();
  {
    std::lock_guard lock(m_jobLock);
    m_pJob.reset(pJob);
    if (m_pJob) AttachJob(*m_pJob);
  }
  return CreateThread(WORKER_THREAD_EVENT_NAME, WORKER_THREAD_PERIOD_MS);
}

BOOL CWorkThread::SetJob(CWorkerImp* pJob) {
  if (!IsActive()) return FALSE;
  std::lock_guard lock(m_jobLock);
  m_pJob.reset(pJob);
  if (m_pJob) {
    m_pJob->SetState(WORK_READY);
    AttachJob(*m_pJob);
  }
  return TRUE;
}

BOOL CWorkThread::Run() {
  std::lock_guard lock(m_jobLock);
  if (!m_pJob || m_pJob->GetState() == WORK_END) return TRUE;
  return m_pJob->Action();
}

void CWorkThread::AttachJob(CWorkerImp& job) {
  JobWindowReplies replies;
  replies.failed = [this](int code) {
    const host::HWND window = m_hMainWnd.load();
    if (window == host::kNoWindow) return;
    // The record of a failed job: result flag 0, the two values after it 1, the job's state (ended)
    // and the code.
    WINDOW_STATUS_RECORD record;
    record.nResult = 0;
    record.nSecond = 1;
    record.nDownload = 1;
    record.nInstall = WORK_END;
    record.nResultCode = code;
    host::SendMessage(window, WM_WINDOW_STATUS, reinterpret_cast<host::WPARAM>(&record), 0);
  };
  replies.closeLauncher = [this] {
    const host::HWND window = m_hMainWnd.load();
    if (window != host::kNoWindow) host::SendMessage(window, WM_CLOSE_LAUNCHER, 0, 0);
  };
  job.Attach(StopToken(), std::move(replies));
}

void CWorkThread::OnThreadError(int flag) {
  if (flag != 0) {
    // A job that faulted is ended and reported once: started again at the next poll it would most
    // likely fault again, with a new message box each time and the window waiting for ever.
    {
      std::lock_guard lock(m_jobLock);
      if (!m_pJob || m_pJob->GetState() == WORK_END) return;
      m_pJob->SetState(WORK_END);
      m_pJob->ActionError(ERROR_JOB_FAULT);
    }
    EndRun();
    return;
  }
  EndRun();
}

void CWorkThread::EndRun() {
  const host::HWND window = m_hMainWnd.load();
  if (window != host::kNoWindow) host::EndModalLoop(window, 0);
}

}  // namespace veliro
