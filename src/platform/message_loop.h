#pragma once
// The thread that owns windows and runs their messages. Window handles (window_messages.h) only
// need these few services, so one set of handles works over the headless loop
// (headless_message_loop.h) and over a GUI toolkit's event loop alike.
//
// Contract for implementations:
// - Post() and the timer calls may come from any thread; tasks and ticks run on the owner thread,
//   in the order they were posted.
// - When the loop ends for good it refuses new tasks (Post returns false) and destroys the tasks
//   still queued without running them. Window senders rely on this: a blocked SendMessage learns
//   from the destroyed task that no answer will come, instead of waiting forever.

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>

#include "platform/win_types.h"

namespace host {

class MessageLoop {
 public:
  using Task = std::function<void()>;
  using TimerToken = std::uint64_t;

  virtual ~MessageLoop() = default;

  // Queues `task` to run on the owner thread. False (the task is destroyed at once) when the loop
  // has ended.
  virtual bool Post(Task task) = 0;

  // True when the calling thread is the loop's owner.
  virtual bool IsOwnerThread() const = 0;

  // Calls `tick` on the owner thread every `periodMs` (at least 1) until StopTimer. Ticks do not
  // pile up: a late tick is followed by the next one a full period later. Returns a token that is
  // never 0.
  virtual TimerToken StartTimer(UINT periodMs, Task tick) = 0;

  // Stops a timer; after this returns on the owner thread, its tick runs no more. A tick may stop
  // its own timer. False for an unknown token.
  virtual bool StopTimer(TimerToken token) = 0;

  // Ends the innermost running modal run of the loop with `result` (EndDialog); before the run
  // has started, the run ends as soon as it starts. Any thread may call it.
  virtual void EndModalLoop(int result) = 0;
};

// Runs `call` on the loop's owner thread and waits for its result, as a modal window of that thread
// would: at once when the caller is the owner. nullopt when the loop ended before the call ran
// (the queued call is destroyed, which wakes the waiting caller). An exception of the call comes
// back to the caller.
template <typename Result, typename Call>
std::optional<Result> CallOnOwnerThread(MessageLoop& loop, Call call) {
  if (loop.IsOwnerThread()) return call();
  auto reply = std::make_shared<std::promise<Result>>();
  std::future<Result> answer = reply->get_future();
  const bool queued = loop.Post([call = std::move(call), reply = std::move(reply)]() mutable {
    try {
      reply->set_value(call());
    } catch (...) {
      reply->set_exception(std::current_exception());
    }
  });
  if (!queued) return std::nullopt;
  try {
    return answer.get();
  } catch (const std::future_error&) {
    return std::nullopt;
  }
}

}  // namespace host
