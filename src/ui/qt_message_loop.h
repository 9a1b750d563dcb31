#pragma once
// The window thread's message loop on Qt's event loop: the same window handles, SendMessage
// and timers the headless loop serves (platform/message_loop.h), so the launcher's window logic
// does not know which of the two runs it. Tasks keep their own queue, so a loop that has ended
// can destroy what is still queued (a blocked sender learns from that that no answer comes);
// Qt only carries the wake-ups. Timers are QTimers living on the owner thread.

#include <QObject>
#include <QPointer>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/message_loop.h"

class QEventLoop;
class QTimer;

namespace veliro::ui {

class QtMessageLoop final : public QObject, public host::MessageLoop {
  Q_OBJECT

 public:
  // The constructing thread (the one running the QApplication) becomes the owner.
  QtMessageLoop();
  ~QtMessageLoop() override;

  // Runs a modal level on Qt's event loop until EndModalLoop, and returns its result. When the
  // outermost level returns, the loop has ended: queued tasks are destroyed unrun, new ones are
  // refused. On another thread, or after the end, it returns -1 at once.
  int Run();
  bool HasEnded() const;

  bool Post(Task task) override;
  bool IsOwnerThread() const override;
  TimerToken StartTimer(UINT periodMs, Task tick) override;
  bool StopTimer(TimerToken token) override;
  void EndModalLoop(int result) override;

 private:
  void RunNextTask();
  void StartTimerOnOwner(TimerToken token, UINT periodMs);
  void StopTimerOnOwner(TimerToken token);
  void EndInnermost(int result);
  void End();

  const std::thread::id owner_;
  mutable std::mutex mutex_;
  std::deque<Task> tasks_;
  std::map<TimerToken, Task> ticks_;
  TimerToken nextToken_ = 1;
  bool ended_ = false;

  // Owner thread only.
  std::map<TimerToken, std::unique_ptr<QTimer>> timers_;
  std::vector<QEventLoop*> runs_;
  std::optional<int> earlyEnd_;   // asked for before the first level ran
};

}  // namespace veliro::ui
