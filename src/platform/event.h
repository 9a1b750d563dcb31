#pragma once
// An in-process event, the worker thread's stop signal. It has no name on purpose: a named event
// is shared by every process of the session, so stopping one launcher's worker would stop the
// worker of another launcher that happens to run at the same time.

#include <condition_variable>
#include <mutex>

#include "platform/wait.h"
#include "platform/win_types.h"

namespace host {

class Event {
 public:
  enum class ResetMode {
    Manual,  // stays set until Reset(); releases every waiter
    Auto,    // a successful wait clears it again; releases one waiter
  };

  explicit Event(ResetMode mode, bool initiallySet = false) noexcept;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  bool IsSet() const;

  // WAIT_OBJECT_0 when the event is (or becomes) set within `timeoutMs`, else WAIT_TIMEOUT.
  // INFINITE waits without a limit.
  DWORD Wait(DWORD timeoutMs);

 private:
  const ResetMode mode_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool set_;
};

}  // namespace host
