#include "app/work_thread.h"

#include "app/callback_handler.h"
#include "base/error_codes.h"

namespace veliro {

CWorkThread::~CWorkThread() {
  // The thread calls Run and OnThreadError of this object, so it must be gone before the members
  // are; a running job sees its cancellation check and ends its Action.
  JoinThread();
}

BOOL CWorkThread::Create(CWorkerImp* pJob) {
  if (IsActive()) return FALSE;
  {
    std::lock_guard lock(m_jobLock);
    m_pJob.reset(pJob);
    if (m_pJob) m_pJob->m_pThread = this;
  }
  return CreateThread(WORKER_THREAD_EVENT_NAME, WORKER_THREAD_PERIOD_MS);
}

BOOL CWorkThread::SetJob(CWorkerImp* pJob) {
  if (!IsActive()) return FALSE;
  std::lock_guard lock(m_jobLock);
  m_pJob.reset(pJob);
  if (m_pJob) {
    m_pJob->SetState(WORK_READY);
    m_pJob->m_pThread = this;
  }
  return TRUE;
}

BOOL CWorkThread::Run() {
  std::lock_guard lock(m_jobLock);
  if (!m_pJob || m_pJob->GetState() == WORK_END) return TRUE;
  return m_pJob->Action();
}

void CWorkThread::OnThreadError(int flag) {
  if (flag != 0) {
    std::lock_guard lock(m_jobLock);
    if (m_pJob) m_pJob->ActionError(ERROR_JOB_FAULT);
    return;
  }
  const host::HWND window = m_hMainWnd.load();
  if (window != host::kNoWindow) host::EndModalLoop(window, 0);
}

}  // namespace veliro
