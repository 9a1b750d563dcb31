#include "ui/qt_message_loop.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>

namespace veliro::ui {

QtMessageLoop::QtMessageLoop() : owner_(std::this_thread::get_id()) {}

QtMessageLoop::~QtMessageLoop() { End(); }

bool QtMessageLoop::IsOwnerThread() const { return std::this_thread::get_id() == owner_; }

bool QtMessageLoop::HasEnded() const {
  std::lock_guard lock(mutex_);
  return ended_;
}

bool QtMessageLoop::Post(Task task) {
  {
    std::lock_guard lock(mutex_);
    if (ended_) return false;
    tasks_.push_back(std::move(task));
  }
  // One wake-up per task, in order: a task that opens a modal box lets the tasks behind it run
  // inside the box's own event loop, as a modal loop serves sent messages.
  QMetaObject::invokeMethod(this, &QtMessageLoop::RunNextTask, Qt::QueuedConnection);
  return true;
}

void QtMessageLoop::RunNextTask() {
  Task task;
  {
    std::lock_guard lock(mutex_);
    if (tasks_.empty()) return;
    task = std::move(tasks_.front());
    tasks_.pop_front();
  }
  task();
}

host::MessageLoop::TimerToken QtMessageLoop::StartTimer(UINT periodMs, Task tick) {
  TimerToken token = 0;
  {
    std::lock_guard lock(mutex_);
    token = nextToken_++;
    if (ended_) return token;
    ticks_.emplace(token, std::move(tick));
  }
  const UINT period = std::max<UINT>(periodMs, 1);
  if (IsOwnerThread()) {
    StartTimerOnOwner(token, period);
  } else {
    QMetaObject::invokeMethod(this, [this, token, period] { StartTimerOnOwner(token, period); },
                              Qt::QueuedConnection);
  }
  return token;
}

void QtMessageLoop::StartTimerOnOwner(TimerToken token, UINT periodMs) {
  {
    std::lock_guard lock(mutex_);
    if (ticks_.count(token) == 0) return;   // stopped before it could start
  }
  auto timer = std::make_unique<QTimer>();
  timer->setInterval(static_cast<int>(periodMs));
  connect(timer.get(), &QTimer::timeout, this, [this, token] {
    // Looked up when it fires: a tick stopped by an earlier task of this pass does not run.
    Task tick;
    {
      std::lock_guard lock(mutex_);
      const auto found = ticks_.find(token);
      if (found == ticks_.end()) return;
      tick = found->second;
    }
    tick();
  });
  timer->start();
  timers_[token] = std::move(timer);
}

bool QtMessageLoop::StopTimer(TimerToken token) {
  Task dropped;   // destroyed outside the lock: a tick may own things whose destructors post
  {
    std::lock_guard lock(mutex_);
    const auto found = ticks_.find(token);
    if (found == ticks_.end()) return false;
    dropped = std::move(found->second);
    ticks_.erase(found);
  }
  if (IsOwnerThread()) {
    StopTimerOnOwner(token);
  } else {
    QMetaObject::invokeMethod(this, [this, token] { StopTimerOnOwner(token); }, Qt::QueuedConnection);
  }
  return true;
}

void QtMessageLoop::StopTimerOnOwner(TimerToken token) {
  const auto found = timers_.find(token);
  if (found == timers_.end()) return;
  found->second->stop();
  // A tick may stop its own timer: the QTimer is still in its signal, so it goes later.
  found->second.release()->deleteLater();
  timers_.erase(found);
}

void QtMessageLoop::EndModalLoop(int result) {
  if (HasEnded()) return;
  if (IsOwnerThread()) {
    EndInnermost(result);
  } else {
    QMetaObject::invokeMethod(this, [this, result] { EndInnermost(result); }, Qt::QueuedConnection);
  }
}

void QtMessageLoop::EndInnermost(int result) {
  if (runs_.empty()) {
    // A window that gives up while it is set up: its run ends as soon as it starts.
    earlyEnd_ = result;
    return;
  }
  runs_.back()->exit(result);
}

int QtMessageLoop::Run() {
  if (!IsOwnerThread() || HasEnded()) return -1;
  int result = 0;
  if (earlyEnd_) {
    result = *earlyEnd_;
    earlyEnd_.reset();
  } else {
    QEventLoop level;
    runs_.push_back(&level);
    result = level.exec();
    runs_.pop_back();
  }
  if (runs_.empty()) End();
  return result;
}

void QtMessageLoop::End() {
  std::deque<Task> dropped;
  std::map<TimerToken, Task> droppedTicks;
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
    dropped.swap(tasks_);
    droppedTicks.swap(ticks_);
  }
  // Destroyed outside the lock: a dropped SendMessage task tells its sender here.
  dropped.clear();
  droppedTicks.clear();
  if (IsOwnerThread()) timers_.clear();
}

}  // namespace veliro::ui
