// The download target's file: created or continued, held exclusively, grown only at its end.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "net/orlune_file.h"
#include "platform/last_error.h"
#include "support/temp_folder.h"

namespace veliro {
namespace {

// Each test gets its own temporary prefix, with C:\dl created under it, and a target pointing at
// C:\dl\data.pak. Nothing is opened until a test calls OpenResume.
class OrluneFileTest : public ::testing::Test {
 protected:
  OrluneFileTest() {
    std::filesystem::create_directories(prefix_.Host("C:\\dl"));
    target_.SetFilePath(kPath);
  }
  std::string Content() const { return test::ReadHostFile(prefix_.Host(kPath)); }

  static constexpr const char* kPath = "C:\\dl\\data.pak";
  test::TempPrefix prefix_;
  COrluneFile target_;
};

TEST_F(OrluneFileTest, CreatesAMissingFile) {
  ASSERT_TRUE(target_.OpenResume());
  EXPECT_EQ(target_.GetCurrentSize(), 0u);
  ASSERT_TRUE(target_.Write("abc", 3));
  target_.Close();
  EXPECT_EQ(Content(), "abc");
}

// The size after opening is that of the existing file, and writes land after it: 5 + 3 gives 8.
TEST_F(OrluneFileTest, ContinuesAnExistingFileAtItsEnd) {
  std::ofstream(prefix_.Host(kPath), std::ios::binary) << "12345";
  ASSERT_TRUE(target_.OpenResume());
  EXPECT_EQ(target_.GetCurrentSize(), 5u);
  ASSERT_TRUE(target_.Write("678", 3));
  EXPECT_EQ(target_.GetCurrentSize(), 8u);
  target_.Close();
  EXPECT_EQ(Content(), "12345678");
}

TEST_F(OrluneFileTest, SizesAboveFourGiBAreKept) {
  // 5 × 2³⁰ + 7 = 5,368,709,127. Both the size on open and the size after a one-byte write must
  // keep the bits above 32.
  constexpr std::uint64_t kSize = (5ull << 30) + 7;
  const int fd = ::open(prefix_.Host(kPath).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kSize)), 0);  // sparse: no disk space taken
  ::close(fd);
  ASSERT_TRUE(target_.OpenResume());
  EXPECT_EQ(target_.GetCurrentSize(), kSize);
  ASSERT_TRUE(target_.Write("z", 1));
  EXPECT_EQ(target_.GetCurrentSize(), kSize + 1);
}

// While target_ holds the file, a second target on the same path fails to open with
// ERROR_SHARING_VIOLATION. Once target_ closes, the same open succeeds.
TEST_F(OrluneFileTest, IsHeldExclusivelyWhileOpen) {
  ASSERT_TRUE(target_.OpenResume());
  COrluneFile second;
  second.SetFilePath(kPath);
  EXPECT_FALSE(second.OpenResume());
  EXPECT_EQ(host::GetLastError(), host::ERROR_SHARING_VIOLATION);
  target_.Close();
  EXPECT_TRUE(second.OpenResume());
}

// Restart drops the five stale bytes, so later writes start from offset zero.
TEST_F(OrluneFileTest, RestartEmptiesTheFile) {
  std::ofstream(prefix_.Host(kPath), std::ios::binary) << "stale";
  ASSERT_TRUE(target_.OpenResume());
  ASSERT_TRUE(target_.Restart());
  ASSERT_TRUE(target_.Write("new", 3));
  target_.Close();
  EXPECT_EQ(Content(), "new");
}

TEST_F(OrluneFileTest, ClosedTargetRefusesWrites) {
  EXPECT_EQ(target_.GetCurrentSize(), 0u);
  EXPECT_FALSE(target_.Write("x", 1));
  EXPECT_FALSE(target_.Restart());
  target_.SetFilePath("Q:\\unmapped\\data.pak");
  EXPECT_FALSE(target_.OpenResume());
}

}  // namespace
}  // namespace veliro
