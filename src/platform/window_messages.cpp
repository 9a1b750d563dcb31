/*
 * Keeps the process's message windows in one table keyed by handle number, and carries messages
 * and timer ticks to each window's loop thread. Every operation looks the window up by handle.
 * SendMessage and PostMessage hand work to the loop, and timers are loop timers whose tokens the
 * window keeps by timer id. Queued work looks the window up again when it runs, so DestroyWindow,
 * which removes the entry and stops its timers, cuts off later delivery.
 */
#include "platform/window_messages.h"

#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/last_error.h"

namespace host {

namespace {

struct Window {
  // Shared ownership keeps the loop alive while the window exists.
  std::shared_ptr<MessageLoop> loop;
  MessageHandler handler;
  // Guards `timers`, which SetTimer, KillTimer and DestroyWindow change from any thread.
  std::mutex timersMutex;
  std::map<std::uintptr_t, MessageLoop::TimerToken> timers;  // timer id -> loop token
};

// The process's windows by number. Queued messages and timer ticks carry the number, not the
// window, and look it up when they run: a window destroyed in between is simply gone, and no
// queued work keeps a window (and through it its loop) alive.
class WindowTable {
 public:
  static WindowTable& Instance() {
    // A function-local static, built on first use and shared by every thread.
    static WindowTable table;
    return table;
  }

  HWND Add(std::shared_ptr<Window> window) {
    std::lock_guard lock(mutex_);
    // Numbers only grow, so a destroyed window's handle never names a later one; 0 is never given
    // out, since it is kNoWindow.
    const HWND handle{next_++};
    windows_.emplace(static_cast<std::uintptr_t>(handle), std::move(window));
    return handle;
  }

  // Returns a shared copy, so the window stays alive for the caller after the lock is released,
  // even if it is removed meanwhile.
  std::shared_ptr<Window> Find(HWND handle) const {
    std::lock_guard lock(mutex_);
    const auto found = windows_.find(static_cast<std::uintptr_t>(handle));
    return found == windows_.end() ? nullptr : found->second;
  }

  std::shared_ptr<Window> Remove(HWND handle) {
    std::lock_guard lock(mutex_);
    const auto found = windows_.find(static_cast<std::uintptr_t>(handle));
    if (found == windows_.end()) return nullptr;
    // The entry is moved out under the lock, so the caller finishes with the window outside it.
    std::shared_ptr<Window> window = std::move(found->second);
    windows_.erase(found);
    return window;
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::uintptr_t, std::shared_ptr<Window>> windows_;
  std::uintptr_t next_ = 1;
};

std::shared_ptr<Window> FindOrFail(HWND handle) {
  std::shared_ptr<Window> window = WindowTable::Instance().Find(handle);
  // Each public call below that takes a handle fails this way for an unknown or destroyed window.
  if (!window) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return window;
}

// Delivers a message on the owner thread, if the window still exists.
MessageLoop::Task Delivery(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  // Captures the handle, not the window, so a queued message neither keeps the window alive nor
  // reaches it after DestroyWindow.
  return [handle, message, wParam, lParam] {
    if (std::shared_ptr<Window> window = WindowTable::Instance().Find(handle)) {
      window->handler(handle, message, wParam, lParam);
    }
  };
}

}  // namespace

HWND CreateMessageWindow(std::shared_ptr<MessageLoop> loop, MessageHandler handler) {
  // A missing loop or an empty handler could never serve messages, so creation fails.
  if (!loop || !handler) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return kNoWindow;
  }
  auto window = std::make_shared<Window>();
  window->loop = std::move(loop);
  window->handler = std::move(handler);
  return WindowTable::Instance().Add(std::move(window));
}

BOOL DestroyWindow(HWND handle) {
  // Removal comes first, so any lookup made after this point, including queued deliveries, already
  // finds nothing.
  std::shared_ptr<Window> window = WindowTable::Instance().Remove(handle);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  std::lock_guard lock(window->timersMutex);
  // Stopping each loop timer by its token ends the WM_TIMER deliveries set up through Delivery.
  for (const auto& [id, token] : window->timers) window->loop->StopTimer(token);
  window->timers.clear();
  return TRUE;
}

bool IsWindow(HWND handle) { return WindowTable::Instance().Find(handle) != nullptr; }

LRESULT SendMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  const std::shared_ptr<Window> window = FindOrFail(handle);
  if (!window) return 0;
  // On the owner thread the handler runs at once; queuing and waiting there would block the very
  // loop that must serve the message.
  if (window->loop->IsOwnerThread()) return window->handler(handle, message, wParam, lParam);

  // A loop that ends, or a window destroyed, before the message is handled leaves no answer.
  using Answer = std::optional<LRESULT>;
  // The outer optional is empty when the loop could not run the task, and the inner one when the
  // window was destroyed before it ran; both give 0 with the error.
  const std::optional<Answer> answer =
      CallOnOwnerThread<Answer>(*window->loop, [handle, message, wParam, lParam]() -> Answer {
        // Looked up again on the owner thread, because the window can be destroyed between the
        // caller's lookup and this task.
        const std::shared_ptr<Window> target = WindowTable::Instance().Find(handle);
        if (!target) return std::nullopt;
        return target->handler(handle, message, wParam, lParam);
      });
  if (!answer || !*answer) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return **answer;
}

BOOL PostMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  const std::shared_ptr<Window> window = FindOrFail(handle);
  if (!window) return FALSE;
  // Post fails once the loop has ended.
  if (!window->loop->Post(Delivery(handle, message, wParam, lParam))) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return TRUE;
}

std::uintptr_t SetTimer(HWND handle, std::uintptr_t id, UINT periodMs) {
  // Id 0 is refused because 0 is the failure result.
  if (id == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::shared_ptr<Window> window = FindOrFail(handle);
  if (!window) return 0;
  std::lock_guard lock(window->timersMutex);
  const auto running = window->timers.find(id);
  // Restarting stops the old timer first, so each id has one running token and the new period
  // replaces the old one.
  if (running != window->timers.end()) {
    window->loop->StopTimer(running->second);
    window->timers.erase(running);
  }
  window->timers.emplace(id, window->loop->StartTimer(periodMs, Delivery(handle, WM_TIMER, id, 0)));
  return id;
}

BOOL KillTimer(HWND handle, std::uintptr_t id) {
  const std::shared_ptr<Window> window = FindOrFail(handle);
  if (!window) return FALSE;
  std::lock_guard lock(window->timersMutex);
  const auto running = window->timers.find(id);
  // An id that was never set, or was already killed, is an invalid parameter, not an unknown
  // window.
  if (running == window->timers.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  window->loop->StopTimer(running->second);
  window->timers.erase(running);
  return TRUE;
}

BOOL EndModalLoop(HWND handle, int result) {
  const std::shared_ptr<Window> window = FindOrFail(handle);
  if (!window) return FALSE;
  // Forwards to the window's loop; the window itself stays registered.
  window->loop->EndModalLoop(result);
  return TRUE;
}

}  // namespace host
