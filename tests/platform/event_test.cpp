/*
 * Checks host::Event in both reset modes: waits that time out, a manual-reset event that stays set
 * until Reset, and an auto-reset event that releases one waiting thread for each Set.
 */
#include "platform/event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(Event, WaitTimesOutUntilSetAndManualResetStaysSet) {
  host::Event stop(host::Event::ResetMode::Manual);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(stop.Wait(100), host::WAIT_TIMEOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);

  std::thread setter([&] {
    std::this_thread::sleep_for(20ms);
    stop.Set();
  });
  EXPECT_EQ(stop.Wait(host::INFINITE), host::WAIT_OBJECT_0);
  setter.join();
  EXPECT_EQ(stop.Wait(0), host::WAIT_OBJECT_0);
  stop.Reset();
  EXPECT_EQ(stop.Wait(0), host::WAIT_TIMEOUT);
}

TEST(Event, AutoResetReleasesOneWaiterPerSet) {
  host::Event ready(host::Event::ResetMode::Auto);
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i) {
    waiters.emplace_back([&] {
      if (ready.Wait(2000) == host::WAIT_OBJECT_0) ++released;
    });
  }
  // The sleeps give the three waiters time to block before each Set. After the first Set exactly
  // one is released, after three Sets all are, and the event is left cleared.
  std::this_thread::sleep_for(50ms);
  ready.Set();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(released, 1);
  ready.Set();
  std::this_thread::sleep_for(100ms);
  ready.Set();
  for (std::thread& waiter : waiters) waiter.join();
  EXPECT_EQ(released, 3);
  EXPECT_FALSE(ready.IsSet());
}

}  // namespace
