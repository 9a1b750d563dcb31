#pragma once
// A plain message loop without a display: a task queue and timers served by the thread that
// created the loop. The console face of the launcher and the tests run their windows on it.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/message_loop.h"

namespace host {

class HeadlessMessageLoop final : public MessageLoop {
 public:
  // The constructing thread becomes the owner.
  HeadlessMessageLoop();
  HeadlessMessageLoop(const HeadlessMessageLoop&) = delete;
  HeadlessMessageLoop& operator=(const HeadlessMessageLoop&) = delete;
  ~HeadlessMessageLoop() override;

  // Serves tasks and timers on the owner thread until EndModalLoop, then returns its result.
  // Runs may nest (a modal box inside a modal window); EndModalLoop ends the innermost one. When
  // the outermost Run returns, the loop has ended: queued tasks are destroyed unrun and new ones
  // refused. Tasks posted before the first Run wait for it. Called on another thread, or after the
  // loop has ended, it returns -1 at once.
  int Run();

  // Runs what is due now (tasks queued, timers due) without waiting, and returns the number run;
  // for tests that step the loop themselves.
  int RunPending();

  bool HasEnded() const;

  bool Post(Task task) override;
  bool IsOwnerThread() const override;
  TimerToken StartTimer(UINT periodMs, Task tick) override;
  bool StopTimer(TimerToken token) override;
  void EndModalLoop(int result) override;

 private:
  using Clock = std::chrono::steady_clock;
  struct Timer {
    std::chrono::milliseconds period;
    Clock::time_point due;
    Task tick;
  };

  // Takes the next task or due timer tick; waits for one when `wait` is set, until the innermost
  // run is asked to end.
  std::optional<Task> Next(std::unique_lock<std::mutex>& lock, bool wait, int depth);
  // Closes the run at `depth` (the lock is held on entry and released); the outermost run's end
  // ends the loop.
  void LeaveRun(std::unique_lock<std::mutex>& lock, int depth);
  void End();

  const std::thread::id owner_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> tasks_;
  std::map<TimerToken, Timer> timers_;
  TimerToken nextToken_ = 1;
  int depth_ = 0;                   // nesting of running Run calls
  std::map<int, int> endRequests_;  // run depth -> result asked for by EndModalLoop
  bool ended_ = false;
};

}  // namespace host
