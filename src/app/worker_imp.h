#pragma once
// A job for the worker thread: one Action that runs once from start to end (download, install,
// patch, file check).

#include <stop_token>

#include "platform/win_types.h"

namespace veliro {

class CwThreadImp;

// Job states.
inline constexpr int WORK_READY = 0;   // handed over, not started
inline constexpr int WORK_START = 1;   // running
inline constexpr int WORK_END = 2;     // ended; the thread does not call Action again

class CWorkerImp {
 public:
  CWorkerImp() = default;
  CWorkerImp(const CWorkerImp&) = delete;
  CWorkerImp& operator=(const CWorkerImp&) = delete;
  virtual ~CWorkerImp() = default;

  // The job's whole body. Sets WORK_START when it begins and WORK_END when it has finished.
  // TRUE: finished or nothing to do; FALSE: failed, the worker thread then ends the run.
  virtual BOOL Action() = 0;
  // Reports an error code (800 when the job died of a fault) through the job's CallBackHandler.
  virtual void ActionError(int nCode) = 0;

  int GetState() const noexcept { return m_nState; }
  void SetState(int nState) noexcept { m_nState = nState; }

  // The cancellation check: true once the thread that runs the job has been asked to stop
  // (the window closed). A long job looks at it between items and ends its Action early, so the
  // thread stops without being killed while it holds a lock.
  bool IsCancelled() const noexcept;
  // The cancellation as a stop request, for the job context the job passes down.
  std::stop_token StopToken() const noexcept;

 private:
  friend class CWorkThread;
  int m_nState = WORK_READY;
  const CwThreadImp* m_pThread = nullptr;   // set by the thread that takes the job
};

}  // namespace veliro
