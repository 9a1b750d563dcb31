#include "platform/headless_message_loop.h"

#include <algorithm>
#include <utility>

namespace host {

HeadlessMessageLoop::HeadlessMessageLoop() : owner_(std::this_thread::get_id()) {}

HeadlessMessageLoop::~HeadlessMessageLoop() { End(); }

bool HeadlessMessageLoop::IsOwnerThread() const { return std::this_thread::get_id() == owner_; }

bool HeadlessMessageLoop::HasEnded() const {
  std::lock_guard lock(mutex_);
  return ended_;
}

bool HeadlessMessageLoop::Post(Task task) {
  {
    std::lock_guard lock(mutex_);
    if (ended_) return false;
    tasks_.push_back(std::move(task));
  }
  wake_.notify_all();
  return true;
}

MessageLoop::TimerToken HeadlessMessageLoop::StartTimer(UINT periodMs, Task tick) {
  const auto period = std::chrono::milliseconds(std::max<UINT>(periodMs, 1));
  TimerToken token = 0;
  {
    std::lock_guard lock(mutex_);
    token = nextToken_++;
    timers_.emplace(token, Timer{period, Clock::now() + period, std::move(tick)});
  }
  wake_.notify_all();
  return token;
}

bool HeadlessMessageLoop::StopTimer(TimerToken token) {
  Task dropped;  // destroyed outside the lock: a tick may own things whose destructors post
  std::lock_guard lock(mutex_);
  const auto found = timers_.find(token);
  if (found == timers_.end()) return false;
  dropped = std::move(found->second.tick);
  timers_.erase(found);
  return true;
}

void HeadlessMessageLoop::EndModalLoop(int result) {
  {
    std::lock_guard lock(mutex_);
    if (ended_) return;
    // Before the first Run (a window that gives up while it is set up) the request waits for it.
    endRequests_.emplace(std::max(depth_, 1), result);
  }
  wake_.notify_all();
}

std::optional<MessageLoop::Task> HeadlessMessageLoop::Next(std::unique_lock<std::mutex>& lock,
                                                           bool wait, int depth) {
  while (true) {
    if (wait && endRequests_.count(depth) != 0) return std::nullopt;
    if (!tasks_.empty()) {
      Task task = std::move(tasks_.front());
      tasks_.pop_front();
      return task;
    }
    const auto now = Clock::now();
    auto earliest = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      if (earliest == timers_.end() || it->second.due < earliest->second.due) earliest = it;
    }
    if (earliest != timers_.end() && earliest->second.due <= now) {
      Timer& timer = earliest->second;
      // The next tick comes a full period after this one: ticks missed while the owner was busy
      // are not delivered in a burst.
      timer.due = now + timer.period;
      const TimerToken token = earliest->first;
      // The tick is looked up again when it runs, so a timer stopped by an earlier task or tick of
      // this same pass does not fire.
      return Task([this, token] {
        Task tick;
        {
          std::lock_guard relock(mutex_);
          const auto found = timers_.find(token);
          if (found == timers_.end()) return;
          tick = found->second.tick;
        }
        tick();
      });
    }
    if (!wait) return std::nullopt;
    if (earliest == timers_.end()) {
      wake_.wait(lock);
    } else {
      wake_.wait_until(lock, earliest->second.due);
    }
  }
}

int HeadlessMessageLoop::Run() {
  if (!IsOwnerThread()) return -1;
  std::unique_lock lock(mutex_);
  if (ended_) return -1;
  const int depth = ++depth_;
  try {
    while (std::optional<Task> task = Next(lock, true, depth)) {
      lock.unlock();
      (*task)();
      task.reset();
      lock.lock();
    }
  } catch (...) {
    // A handler threw through the loop: leave this run's level as an ordinary end would.
    if (!lock.owns_lock()) lock.lock();
    LeaveRun(lock, depth);
    throw;
  }
  const int result = endRequests_[depth];
  LeaveRun(lock, depth);
  return result;
}

void HeadlessMessageLoop::LeaveRun(std::unique_lock<std::mutex>& lock, int depth) {
  endRequests_.erase(depth);
  const bool outermost = --depth_ == 0;
  lock.unlock();
  if (outermost) End();
}

int HeadlessMessageLoop::RunPending() {
  if (!IsOwnerThread()) return 0;
  int count = 0;
  std::unique_lock lock(mutex_);
  if (ended_) return 0;
  // Only what is queued now: tasks that these tasks post wait for the next call.
  std::size_t budget = tasks_.size() + timers_.size();
  while (budget-- > 0) {
    std::optional<Task> task = Next(lock, false, depth_);
    if (!task) break;
    lock.unlock();
    (*task)();
    task.reset();
    ++count;
    lock.lock();
  }
  return count;
}

void HeadlessMessageLoop::End() {
  std::deque<Task> dropped;
  std::map<TimerToken, Timer> droppedTimers;
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
    dropped.swap(tasks_);
    droppedTimers.swap(timers_);
  }
  // Destroyed outside the lock: a dropped SendMessage task tells its sender here.
  dropped.clear();
  droppedTimers.clear();
  wake_.notify_all();
}

}  // namespace host
