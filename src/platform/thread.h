#pragma once
// A thread with a Windows thread handle's abilities, which std::thread lacks: a wait with a time
// limit and an exit code that reads STILL_ACTIVE while the thread runs. The worker thread checks
// right after its start that it is alive, and waits one period for it to stop.

#include <functional>
#include <memory>

#include "platform/wait.h"
#include "platform/win_types.h"

namespace host {

class Thread {
 public:
  Thread() = default;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  Thread(Thread&& other) noexcept = default;
  Thread& operator=(Thread&& other) noexcept;
  // Joins a thread that has ended; one that still runs is let go (as closing a Windows thread
  // handle does): it finishes on its own and nothing of this object is touched by it.
  ~Thread();

  // Starts `body` on a new thread; its result becomes the exit code. FALSE (with the last error
  // set) when a thread is already held or the system refuses a new one. An exception that
  // escapes `body` ends the thread (not the process) with exit code ERROR_GEN_FAILURE.
  BOOL Start(std::function<DWORD()> body);

  bool IsStarted() const noexcept { return state_ != nullptr; }

  // WAIT_OBJECT_0 once the thread has ended, WAIT_TIMEOUT when it still runs after `timeoutMs`;
  // WAIT_FAILED without a thread.
  DWORD Wait(DWORD timeoutMs = INFINITE);

  // The body's result; STILL_ACTIVE while it runs (and without a thread).
  DWORD ExitCode() const;

  // Forgets the thread: joined when it has ended, let go otherwise.
  void Close() noexcept;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace host
