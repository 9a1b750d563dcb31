#pragma once
// A job for the worker thread: one Action that runs once from start to end (download, install,
// patch, file check). It lives here, below the jobs' own layers, so that each job can be written in
// the layer that owns its work; the worker thread that runs it belongs to the app.

#include <functional>
#include <stop_token>
#include <utility>

#include "platform/win_types.h"

namespace veliro {

// Job states.
inline constexpr int WORK_READY = 0;   // handed over, not started
inline constexpr int WORK_START = 1;   // running
inline constexpr int WORK_END = 2;     // ended; the thread does not call Action again

// What a job tells the window beyond its progress: its failure result, and a request to close the
// launcher. The thread that takes a job fills them in; a job run without a window leaves them empty.
struct JobWindowReplies {
  // The result message of a failed job, with its error code; returns once the window has it.
  std::function<void(int code)> failed;
  // Asks the window to close the launcher; returns once the window has it.
  std::function<void()> closeLauncher;
};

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
  bool IsCancelled() const noexcept { return m_stop.stop_requested(); }
  // The cancellation as a stop request, for the job context the job passes down.
  std::stop_token StopToken() const noexcept { return m_stop; }

  // Called by the thread that takes the job, before it runs.
  void Attach(std::stop_token stop, JobWindowReplies replies) {
    m_stop = std::move(stop);
    m_replies = std::move(replies);
  }

 protected:
  const JobWindowReplies& Replies() const noexcept { return m_replies; }

 private:
  int m_nState = WORK_READY;
  std::stop_token m_stop;
  JobWindowReplies m_replies;
};

}  // namespace veliro
