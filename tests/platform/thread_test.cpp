/*
 * Tests the thread wrapper together with the event type: one Start per object, timed waits and
 * exit codes, an escaping exception turned into an error code, and a destructor that does not wait
 * for a running thread.
 */
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "platform/event.h"
#include "platform/last_error.h"

namespace {

using namespace std::chrono_literals;

TEST(Threads, WaitWithATimeLimitAndExitCode) {
  host::Event release(host::Event::ResetMode::Manual);
  host::Thread thread;
  ASSERT_TRUE(thread.Start([&] {
    release.Wait(host::INFINITE);
    return DWORD{7};
  }));
  EXPECT_FALSE(thread.Start([] { return DWORD{0}; }));   // one thread per object

  // The job is parked on the manual event, so a 50 ms wait times out and the exit code reads as
  // still active until Set releases it.
  EXPECT_EQ(thread.Wait(50), host::WAIT_TIMEOUT);
  EXPECT_EQ(thread.ExitCode(), host::STILL_ACTIVE);
  release.Set();
  EXPECT_EQ(thread.Wait(5000), host::WAIT_OBJECT_0);
  EXPECT_EQ(thread.ExitCode(), 7u);
}

TEST(Threads, EscapingExceptionAndLettingARunningThreadGo) {
  host::Thread failing;
  ASSERT_TRUE(failing.Start([]() -> DWORD { throw std::runtime_error("job failed"); }));
  EXPECT_EQ(failing.Wait(5000), host::WAIT_OBJECT_0);
  EXPECT_EQ(failing.ExitCode(), host::ERROR_GEN_FAILURE);

  // A thread that still runs does not hold up its owner's destruction.
  auto release = std::make_shared<host::Event>(host::Event::ResetMode::Manual);
  const auto start = std::chrono::steady_clock::now();
  {
    host::Thread lingering;
    // The job holds its own copy of the shared pointer, so the event outlives this scope while the
    // thread still waits on it.
    ASSERT_TRUE(lingering.Start([release] {
      release->Wait(host::INFINITE);
      return DWORD{0};
    }));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  release->Set();
  // A default-constructed Thread has nothing to wait on and reports WAIT_FAILED.
  EXPECT_EQ(host::Thread().Wait(0), host::WAIT_FAILED);
}

}  // namespace
