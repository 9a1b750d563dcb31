/*
 * Both answers come from m_pThread; while it is null the job is never cancelled and gets an empty
 * token.
 */
#include "app/worker_imp.h"

#include "app/thread_imp.h"

namespace veliro {

bool CWorkerImp::IsCancelled() const noexcept {
  return m_pThread != nullptr && m_pThread->IsStopRequested();
}

std::stop_token CWorkerImp::StopToken() const noexcept {
  return m_pThread != nullptr ? m_pThread->StopToken() : std::stop_token();
}

}  // namespace veliro
