#include "platform/thread.h"

#include <system_error>
#include <thread>
#include <utility>

#include "platform/event.h"
#include "platform/last_error.h"

namespace host {

// Shared between the object and the running thread, so a thread that is let go never touches
// freed memory.
struct Thread::State {
  std::thread thread;
  Event ended{Event::ResetMode::Manual};
  DWORD exitCode = STILL_ACTIVE;   // written before `ended` is set, read after it is seen set
};

Thread& Thread::operator=(Thread&& other) noexcept {
  if (this != &other) {
    Close();
    state_ = std::move(other.state_);
  }
  return *this;
}

Thread::~Thread() { Close(); }

BOOL Thread::Start(std::function<DWORD()> body) {
  if (state_ != nullptr) {
    SetLastError(ERROR_BUSY);
    return FALSE;
  }
  auto state = std::make_shared<State>();
  try {
    state->thread = std::thread([state = std::weak_ptr<State>(state), body = std::move(body)] {
      DWORD code = ERROR_GEN_FAILURE;
      try {
        code = body();
      } catch (...) {
        // The thread ends; the exit code tells that it failed.
      }
      if (std::shared_ptr<State> alive = state.lock()) {
        alive->exitCode = code;
        alive->ended.Set();
      }
    });
  } catch (const std::system_error&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  state_ = std::move(state);
  return TRUE;
}

DWORD Thread::Wait(DWORD timeoutMs) {
  if (state_ == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return state_->ended.Wait(timeoutMs);
}

DWORD Thread::ExitCode() const {
  if (state_ == nullptr || !state_->ended.IsSet()) return STILL_ACTIVE;
  return state_->exitCode;
}

void Thread::Close() noexcept {
  if (state_ == nullptr) return;
  if (state_->ended.IsSet()) {
    if (state_->thread.joinable()) state_->thread.join();
  } else if (state_->thread.joinable()) {
    state_->thread.detach();
  }
  state_.reset();
}

}  // namespace host
