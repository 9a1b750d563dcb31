/*
 * Tests that CFileQueue hands out file targets first in, first out, returns null when empty, and
 * keeps every item in order while one thread pushes and another pops.
 */
#include "app/file_queue.h"

#include <gtest/gtest.h>

#include <thread>

namespace veliro {
namespace {

std::unique_ptr<COrluneFile> Target(std::string_view path) {
  auto target = std::make_unique<COrluneFile>();
  target->SetFilePath(path);
  return target;
}

TEST(FileQueue, HandsTargetsOutInOrder) {
  CFileQueue queue;
  EXPECT_EQ(queue.popItem(), nullptr);
  queue.pushItem(Target("C:\\a"));
  queue.pushItem(Target("C:\\b"));
  EXPECT_EQ(queue.sizeItem(), 2u);
  EXPECT_EQ(queue.popItem()->GetFilePath(), "C:\\a");
  queue.clearItems();
  EXPECT_EQ(queue.sizeItem(), 0u);
  EXPECT_EQ(queue.popItem(), nullptr);
}

// The drain loop spins on popItem and treats null as not yet filled. It stops at exactly kCount
// items and checks each path against a running counter.
TEST(FileQueue, ConcurrentFillingAndDrainingLosesNothing) {
  CFileQueue queue;
  constexpr int kCount = 2000;
  std::thread filler([&queue] {
    for (int i = 0; i < kCount; ++i) queue.pushItem(Target("C:\\" + std::to_string(i)));
  });
  int drained = 0;
  int expected = 0;
  bool ordered = true;
  while (drained < kCount) {
    if (auto target = queue.popItem()) {
      ordered = ordered && target->GetFilePath() == "C:\\" + std::to_string(expected++);
      ++drained;
    }
  }
  // Joined before the size check so that no push is still under way.
  filler.join();
  EXPECT_TRUE(ordered);
  EXPECT_EQ(queue.sizeItem(), 0u);
}

}  // namespace
}  // namespace veliro
