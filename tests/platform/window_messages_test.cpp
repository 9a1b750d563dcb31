/*
 * Tests the headless window-message layer: a window bound to a message loop owned by the test
 * thread, cross-thread sends that block until the owner handles them, direct self-sends, posted
 * order, one-shot and killed timers, nested loop ends, and sends or posts to ended loops or
 * destroyed windows. Each fixture builds the loop first and the window on it; the handler lambda
 * captures test state by reference and runs on whichever thread runs the loop.
 */
#include "platform/window_messages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/event.h"
#include "platform/headless_message_loop.h"
#include "platform/last_error.h"

namespace {

using host::HWND;
using host::LPARAM;
using host::LRESULT;
using host::WPARAM;
using namespace std::chrono_literals;

// Both ids sit above WM_USER so they cannot collide with system messages such as WM_TIMER.
constexpr UINT kPing = host::WM_USER + 101;
constexpr UINT kBlockThenEnd = host::WM_USER + 102;

// A loop owned by the test's thread and one window on it.
struct WindowOnLoop {
  // The loop is declared before the window, so it is built first and outlives the window that
  // needs it.
  explicit WindowOnLoop(host::MessageHandler handler)
      : loop(std::make_shared<host::HeadlessMessageLoop>()), window(loop, std::move(handler)) {}
  std::shared_ptr<host::HeadlessMessageLoop> loop;
  host::WindowHandle window;
};

TEST(WindowMessages, CrossThreadSendBlocksUntilTheOwnerHasHandledIt) {
  constexpr int kSenders = 8;
  constexpr int kMessagesEach = 50;
  const std::thread::id owner = std::this_thread::get_id();
  // Indexed by wParam, which each sender sets to its own index.
  std::vector<std::vector<int>> seen(kSenders);  // written on the owner thread only
  std::atomic<bool> handlerOffOwner{false};

  WindowOnLoop fixture([&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message != kPing) return -1;
    if (std::this_thread::get_id() != owner) handlerOffOwner = true;
    seen[wParam].push_back(static_cast<int>(lParam));
    // The answer is derived from lParam, so each sender can tell that it got the reply to its own
    // message.
    return lParam * 2;
  });
  const HWND window = fixture.window.get();

  std::atomic<int> wrongAnswers{0};
  // The senders run off a coordinator thread so the test thread is free to run the loop that
  // serves them. Once all of them have joined, EndModalLoop makes Run return 5.
  std::thread coordinator([&] {
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s) {
      senders.emplace_back([&, s] {
        for (int i = 0; i < kMessagesEach; ++i) {
          const LRESULT answer = host::SendMessage(window, kPing, s, i);
          // The answer is the handler's, so the message was handled before SendMessage returned.
          if (answer != i * 2) ++wrongAnswers;
        }
      });
    }
    for (std::thread& sender : senders) sender.join();
    host::EndModalLoop(window, 5);
  });

  EXPECT_EQ(fixture.loop->Run(), 5);
  coordinator.join();

  EXPECT_FALSE(handlerOffOwner);
  EXPECT_EQ(wrongAnswers, 0);
  for (int s = 0; s < kSenders; ++s) {
    ASSERT_EQ(seen[s].size(), static_cast<std::size_t>(kMessagesEach)) << "sender " << s;
    // Each sender's values arrive as 0 to 49 in order, because every send blocks until it is
    // handled.
    for (int i = 0; i < kMessagesEach; ++i) EXPECT_EQ(seen[s][i], i) << "sender " << s;
  }
}

TEST(WindowMessages, OwnerSendingToItselfIsADirectCallEvenInsideAHandler) {
  int depth = 0;
  int deepest = 0;
  WindowOnLoop fixture([&](HWND self, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
    if (message != kPing) return 0;
    ++depth;
    deepest = std::max(deepest, depth);
    // The recursion runs with wParam 3, 2, 1, 0. The innermost call returns 1 and each level adds
    // 1, so the outer call gets 4 and depth peaks at 4.
    const LRESULT inner = wParam > 0 ? host::SendMessage(self, kPing, wParam - 1, 0) : 0;
    --depth;
    return inner + 1;
  });

  // No loop runs: a send on the owner thread must not need one.
  EXPECT_EQ(host::SendMessage(fixture.window.get(), kPing, 3, 0), 4);
  EXPECT_EQ(deepest, 4);
}

TEST(WindowMessages, PostedMessagesRunOnTheOwnerInOrder) {
  std::vector<int> order;
  WindowOnLoop fixture([&](HWND self, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
    if (message == kPing) order.push_back(static_cast<int>(wParam));
    // Ends the loop on the third ping; all three were queued before Run started.
    if (order.size() == 3) host::EndModalLoop(self, 0);
    return 0;
  });
  std::thread poster([&] {
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(host::PostMessage(fixture.window.get(), kPing, i, 0));
  });
  // All posts finish before any loop runs, so the messages must wait in the queue.
  poster.join();
  fixture.loop->Run();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST(WindowMessages, OneShotTimerReArmedFromItsHandlerFiresOnTheOwnerThread) {
  constexpr std::uintptr_t kTimer = 11;
  constexpr UINT kPeriodMs = 30;
  const std::thread::id owner = std::this_thread::get_id();
  std::vector<std::chrono::steady_clock::time_point> ticks;
  bool offOwner = false;

  WindowOnLoop fixture([&](HWND self, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
    if (message != host::WM_TIMER || wParam != kTimer) return 0;
    offOwner |= std::this_thread::get_id() != owner;
    // The handler kills the timer and arms it again, making it one-shot. The next tick is timed
    // from the handler, not from the previous due time.
    host::KillTimer(self, kTimer);
    ticks.push_back(std::chrono::steady_clock::now());
    if (ticks.size() < 4) {
      host::SetTimer(self, kTimer, kPeriodMs);
    } else {
      host::EndModalLoop(self, 0);
    }
    return 0;
  });
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(host::SetTimer(fixture.window.get(), kTimer, kPeriodMs), kTimer);
  fixture.loop->Run();

  EXPECT_FALSE(offOwner);
  ASSERT_EQ(ticks.size(), 4u);
  auto previous = start;
  for (const auto tick : ticks) {
    // Every gap, the first measured from before SetTimer, must be at least the 30 ms period.
    EXPECT_GE(tick - previous, std::chrono::milliseconds(kPeriodMs));
    previous = tick;
  }
}

TEST(WindowMessages, KillTimerStopsTicksEvenOneAlreadyDue) {
  constexpr std::uintptr_t kFast = 1;
  constexpr std::uintptr_t kSlow = 2;
  constexpr std::uintptr_t kStop = 3;
  int fastTicks = 0;
  WindowOnLoop fixture([&](HWND self, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
    if (message != host::WM_TIMER) return 0;
    // kSlow at 5 ms fires first. While its handler sleeps 30 ms, kFast at 20 ms becomes due, and
    // killing it must drop that pending tick. kStop at 150 ms ends the loop.
    if (wParam == kSlow) {
      // Both timers are due by now; killing the other one must keep its tick from running.
      std::this_thread::sleep_for(30ms);
      host::KillTimer(self, kFast);
      host::KillTimer(self, kSlow);
    } else if (wParam == kFast) {
      ++fastTicks;
    } else if (wParam == kStop) {
      host::EndModalLoop(self, 0);
    }
    return 0;
  });
  const HWND window = fixture.window.get();
  host::SetTimer(window, kSlow, 5);
  host::SetTimer(window, kFast, 20);
  host::SetTimer(window, kStop, 150);
  fixture.loop->Run();
  EXPECT_EQ(fastTicks, 0);
  // The timer is already gone, so a second kill reports false.
  EXPECT_FALSE(host::KillTimer(window, kFast));
}

// Runs `send` on another thread and fails the test if it has not returned within a few seconds.
LRESULT SendWithDeadline(HWND window, UINT message, DWORD& error) {
  // The send runs on its own thread and the error is read there, right after the send returns.
  auto result = std::async(std::launch::async, [window, message, &error] {
    const LRESULT answer = host::SendMessage(window, message, 0, 0);
    error = host::GetLastError();
    return answer;
  });
  if (result.wait_for(5s) != std::future_status::ready) {
    ADD_FAILURE() << "SendMessage hung";
    // The future's destructor would block on the hung thread, so the process is aborted instead.
    std::abort();  // a hung sender thread cannot be joined
  }
  return result.get();
}

TEST(WindowMessages, SendIntoALoopThatEndsOrHasEndedFailsInsteadOfHanging) {
  host::Event sendStarted(host::Event::ResetMode::Manual);
  int handledPings = 0;
  WindowOnLoop fixture([&](HWND self, UINT message, WPARAM, LPARAM) -> LRESULT {
    if (message == kPing) ++handledPings;
    // The handler waits until the sender is about to send, gives it 50 ms to queue the ping, then
    // ends the loop. The queued send must fail rather than wait for a loop that will never serve
    // it.
    if (message == kBlockThenEnd) {
      // Give the sender time to queue its message, then end the loop before reaching it.
      sendStarted.Wait(host::INFINITE);
      std::this_thread::sleep_for(50ms);
      host::EndModalLoop(self, 0);
    }
    return 1;
  });
  const HWND window = fixture.window.get();
  ASSERT_TRUE(host::PostMessage(window, kBlockThenEnd, 0, 0));

  DWORD error = 0;
  auto whileEnding = std::async(std::launch::async, [&] {
    sendStarted.Set();
    return SendWithDeadline(window, kPing, error);
  });
  fixture.loop->Run();
  // A failed send returns 0 and leaves ERROR_INVALID_WINDOW_HANDLE; the ping handler never ran.
  EXPECT_EQ(whileEnding.get(), 0);
  EXPECT_EQ(error, host::ERROR_INVALID_WINDOW_HANDLE);

  error = 0;
  // After the loop has ended, sends fail at once and posts are refused.
  EXPECT_EQ(SendWithDeadline(window, kPing, error), 0);
  EXPECT_EQ(error, host::ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(host::PostMessage(window, kPing, 0, 0));
  EXPECT_EQ(handledPings, 0);
}

TEST(WindowMessages, DestroyedWindowRefusesMessagesAndTimers) {
  auto fixture =
      std::make_unique<WindowOnLoop>([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 1; });
  const HWND window = fixture->window.get();
  ASSERT_TRUE(host::IsWindow(window));
  // Destroys the window while its loop still exists; the stale handle value is kept for the
  // checks.
  fixture->window.Reset();

  EXPECT_FALSE(host::IsWindow(window));
  DWORD error = 0;
  EXPECT_EQ(SendWithDeadline(window, kPing, error), 0);
  EXPECT_EQ(error, host::ERROR_INVALID_WINDOW_HANDLE);
  // SetTimer signals failure with 0, and a second DestroyWindow reports false.
  EXPECT_EQ(host::SetTimer(window, 1, 10), 0u);
  EXPECT_FALSE(host::DestroyWindow(window));
}

TEST(WindowMessages, EndModalLoopEndsTheInnermostRunFirst) {
  std::vector<int> results;
  std::shared_ptr<host::HeadlessMessageLoop> loop;
  // The ping handler posts kBlockThenEnd and runs the same loop again. The inner Run handles that
  // message, and EndModalLoop(1) ends only the inner Run. Then EndModalLoop(2) ends the outer one,
  // so the results are {1, 2}.
  WindowOnLoop fixture([&](HWND self, UINT message, WPARAM, LPARAM) -> LRESULT {
    if (message == kPing) {
      // A modal box inside the modal window runs the same loop until it is ended.
      host::PostMessage(self, kBlockThenEnd, 0, 0);
      results.push_back(loop->Run());
      host::EndModalLoop(self, 2);
    } else if (message == kBlockThenEnd) {
      host::EndModalLoop(self, 1);
    }
    return 0;
  });
  // The handler reads loop by reference; it is set here, before any message is handled.
  loop = fixture.loop;
  host::PostMessage(fixture.window.get(), kPing, 0, 0);
  results.push_back(loop->Run());
  EXPECT_EQ(results, (std::vector<int>{1, 2}));
  EXPECT_TRUE(loop->HasEnded());
}

TEST(WindowMessages, HandlerExceptionsReachTheSenderOrEndTheLoop) {
  WindowOnLoop fixture([](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
    if (message == kPing) throw std::runtime_error("handler failed");
    return 0;
  });
  const HWND window = fixture.window.get();

  // A sender on another thread gets the handler's exception; the loop goes on.
  std::thread sender([window] {
    // On a cross-thread send, the handler's exception is rethrown in the sender.
    EXPECT_THROW(host::SendMessage(window, kPing, 0, 0), std::runtime_error);
    host::PostMessage(window, kPing, 0, 0);
  });
  // A posted message has nobody to report to: the exception leaves the loop, which ends.
  EXPECT_THROW(fixture.loop->Run(), std::runtime_error);
  sender.join();
  EXPECT_TRUE(fixture.loop->HasEnded());
  EXPECT_FALSE(host::PostMessage(window, kPing, 0, 0));
}

}  // namespace
