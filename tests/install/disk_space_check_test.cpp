// The size text of the disk message and the free-space rule: more than twice what is still to come,
// measured where it will land, in 64 bits.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "base/error_codes.h"
#include "install/disk_space_check.h"
#include "platform/files.h"
#include "support/temp_folder.h"

namespace veliro {
namespace {

TEST(SizeTextTest, LargestUnitTruncatedAndGrouped) {
  struct Case {
    std::uint64_t bytes;
    const char* text;
  };
  const Case cases[] = {
      {0, "0 Byte"},
      {1023, "1,023 Byte"},
      {1536, "1 KByte"},
      {700ULL * 1024 * 1024, "700 MByte"},
      {1024ULL * 1024 * 1024 - 1, "1,023 MByte"},
      {5'000'000'000ULL, "4 GByte"},
      {UINT64_MAX, "17,179,869,183 GByte"},
  };
  for (const Case& row : cases) EXPECT_EQ(SizeText(row.bytes), row.text) << row.bytes;
}

TEST(DiskSpaceCheckTest, NeedsMoreThanTwiceWhatIsStillToCome) {
  test::TempPrefix prefix;
  std::filesystem::create_directories(prefix.Host("C:\\Games"));
  const std::uint64_t free = host::GetDiskFreeSpace("C:\\Games")->freeBytesForCaller;
  ASSERT_GT(free, 1024u * 1024);
  // Other writers move the free space a little between calls; the margins keep rows clear of that.
  const std::uint64_t margin = 64 * 1024 * 1024 < free / 4 ? 64 * 1024 * 1024 : free / 4;
  struct Case {
    const char* name;
    std::uint64_t total;
    std::uint64_t stillToFetch;
    const char* folder;
    int expected;
  };
  const Case cases[] = {
      {"nothing could be sized", 0, 0, "C:\\Games", ERROR_TOTAL_SIZE_ZERO},
      {"everything is here already", 5'000'000'000'000ULL, 0, "C:\\Games", 0},
      {"fits with room", 10'000'000'000'000ULL, (free - margin) / 2, "C:\\Games", 0},
      {"twice does not fit", free, (free + margin) / 2, "C:\\Games", ERROR_DISK_SPACE},
      {"beyond 32 bits and past half of 64", UINT64_MAX, UINT64_MAX / 2 + 1, "C:\\Games", ERROR_DISK_SPACE},
      {"a folder still to be made is measured on its way", 1000, 1000, "C:\\Games\\New\\Deeper", 0},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CheckFreeSpaceFor("test", row.total, row.stillToFetch, row.folder), row.expected);
  }
}

}  // namespace
}  // namespace veliro
