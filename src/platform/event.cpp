/*
 * Keeps the event as a flag guarded by a mutex. Set raises the flag and wakes every waiter for a
 * manual event or one for an auto event, and Wait sleeps on the condition variable until the flag
 * is up.
 */
#include "platform/event.h"

#include <chrono>

namespace host {

Event::Event(ResetMode mode, bool initiallySet) noexcept : mode_(mode), set_(initiallySet) {}

void Event::Set() {
  {
    std::lock_guard lock(mutex_);
    set_ = true;
  }
  if (mode_ == ResetMode::Manual) {
    changed_.notify_all();
  } else {
    changed_.notify_one();
  }
}

void Event::Reset() {
  std::lock_guard lock(mutex_);
  set_ = false;
}

bool Event::IsSet() const {
  std::lock_guard lock(mutex_);
  return set_;
}

DWORD Event::Wait(DWORD timeoutMs) {
  std::unique_lock lock(mutex_);
  const auto isSet = [this] { return set_; };
  if (timeoutMs == INFINITE) {
    changed_.wait(lock, isSet);
  } else if (!changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), isSet)) {
    return WAIT_TIMEOUT;
  }
  // The flag is cleared while the lock is still held, so a second waiter woken at the same moment
  // finds it down and goes on waiting.
  if (mode_ == ResetMode::Auto) set_ = false;
  return WAIT_OBJECT_0;
}

}  // namespace host
