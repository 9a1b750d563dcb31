#pragma once
// The launcher's one worker thread: polls ten times a second and runs the job it was handed, once.

#include <atomic>
#include <memory>
#include <mutex>

#include "app/thread_imp.h"
#include "base/worker_imp.h"
#include "platform/window_messages.h"

namespace veliro {

inline constexpr const char* WORKER_THREAD_EVENT_NAME = "Worker Thread";
inline constexpr DWORD WORKER_THREAD_PERIOD_MS = 100;

class CWorkThread final : public CwThreadImp {
 public:
  CWorkThread() = default;
  // Stops the thread, waiting for a running job to see its cancellation check, then deletes the
  // job.
  ~CWorkThread() override;

  // Starts the thread with `pJob` (may be null; the thread takes ownership). FALSE when the
  // thread already runs.
  BOOL Create(CWorkerImp* pJob);
  // Hands over the next job (ownership passes on TRUE) and deletes the previous one. FALSE when
  // the thread does not run; the job then stays with the caller.
  BOOL SetJob(CWorkerImp* pJob);

  // The window whose modal run ends (EndDialog(0)) when a job fails. Set before the first job.
  void SetMainWindow(host::HWND hMainWnd) noexcept { m_hMainWnd = hMainWnd; }

 protected:
  BOOL Run() override;
  void OnThreadError(int flag) override;

 private:
  // Gives the job this thread's stop request and the window replies that reach m_hMainWnd.
  void AttachJob(CWorkerImp& job);
  // Ends the window's modal run: the job failed.
  void EndRun();

  // Held for the whole of a job's Action and by SetJob, so a job is never deleted while it runs.
  // Lock order: this lock, then the download queue's. The window thread takes it only in SetJob,
  // from its timer one period after a job's end notice, so it never waits here while the job
  // waits for the window to handle a message.
  std::mutex m_jobLock;
  std::unique_ptr<CWorkerImp> m_pJob;
  std::atomic<host::HWND> m_hMainWnd{host::kNoWindow};
};

}  // namespace veliro
