#pragma once
// Window handles, messages and timers as the launcher uses them between its threads.
//
// A window belongs to the thread of its message loop. SendMessage from another thread queues the
// message to that thread and blocks the caller until the window has handled it, so a record
// passed by pointer stays valid for the handler; on the owner thread it is a direct call, so a
// window that sends to itself never deadlocks. When the owner's loop has ended (or the window is
// destroyed) before the message is handled, SendMessage returns 0 with ERROR_INVALID_WINDOW_HANDLE
// instead of waiting for an answer that cannot come. Timers deliver WM_TIMER (WPARAM = timer id)
// on the owner thread.
//
// A blocked sender does not serve messages of its own meanwhile, so two loop threads must not
// send to each other's windows; the launcher's senders (its worker thread) own no windows.

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/message_loop.h"
#include "platform/last_error.h"
#include "platform/win_types.h"

namespace host {

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// A window's identity: a small number, 0 for none. Numbers are not reused while the process runs,
// so a stale handle can never reach a newer window.
enum class HWND : std::uintptr_t {};
inline constexpr HWND kNoWindow{0};

inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_USER = 0x0400;

// What a window does with its messages; runs on the owner thread.
using MessageHandler = std::function<LRESULT(HWND window, UINT message, WPARAM, LPARAM)>;

// Creates a window served by `loop` (the window keeps the loop object alive) with its handler.
// The window lives until DestroyWindow, or until the WindowHandle that owns it is destroyed.
HWND CreateMessageWindow(std::shared_ptr<MessageLoop> loop, MessageHandler handler);

// Removes the window: its timers stop, pending and later messages to it fail. FALSE for an
// unknown window. Call it on the owner thread; a handler that runs at that moment finishes.
BOOL DestroyWindow(HWND window);

bool IsWindow(HWND window);

// Sends a message and returns the handler's result (see above). An unknown window: 0 with
// ERROR_INVALID_WINDOW_HANDLE.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Queues a message and returns at once; FALSE (ERROR_INVALID_WINDOW_HANDLE) when the window is
// unknown or its loop has ended.
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Starts (or restarts, with a new period) timer `id` of the window; returns `id`, or 0 for an
// unknown window or an id of 0. The timer repeats until KillTimer: a "one-shot" timer is one
// that its WM_TIMER handler kills and later arms again, which works from inside the handler.
std::uintptr_t SetTimer(HWND window, std::uintptr_t id, UINT periodMs);

// Stops timer `id`; once it returns on the owner thread, no WM_TIMER for it is delivered. FALSE
// when no such timer runs.
BOOL KillTimer(HWND window, std::uintptr_t id);

// Ends the window's loop (the modal run) with `result`, as EndDialog does; from any thread.
BOOL EndModalLoop(HWND window, int result);

// Owns a window for the life of the object (DestroyWindow in the destructor).
class WindowHandle {
 public:
  WindowHandle() = default;
  WindowHandle(std::shared_ptr<MessageLoop> loop, MessageHandler handler)
      : window_(CreateMessageWindow(std::move(loop), std::move(handler))) {}
  WindowHandle(const WindowHandle&) = delete;
  WindowHandle& operator=(const WindowHandle&) = delete;
  WindowHandle(WindowHandle&& other) noexcept : window_(other.window_) {
    other.window_ = kNoWindow;
  }
  WindowHandle& operator=(WindowHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      window_ = other.window_;
      other.window_ = kNoWindow;
    }
    return *this;
  }
  ~WindowHandle() { Reset(); }

  HWND get() const noexcept { return window_; }
  void Reset() noexcept {
    if (window_ != kNoWindow) DestroyWindow(window_);
    window_ = kNoWindow;
  }

 private:
  HWND window_ = kNoWindow;
};

}  // namespace host
