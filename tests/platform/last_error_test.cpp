/*
 * Checks that host errno values turn into Windows error codes, that the last error is kept per
 * thread, and that codes map to message text, where an unknown code still gets a text that
 * contains its number.
 */
#include "platform/last_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

namespace {

TEST(LastError, HostErrorsMapToTheWindowsNumbers) {
  struct Case {
    int errnoValue;
    DWORD code;
  } cases[] = {
      {ENOENT, 2},  {ENOTDIR, 3}, {EACCES, 5},   {EPERM, 5},   {EBUSY, 32},
      {EEXIST, 183}, {ENOSPC, 112}, {ENOEXEC, 193}, {ENOTEMPTY, 145},
  };
  for (const auto& c : cases) {
    errno = c.errnoValue;
    EXPECT_EQ(host::SetLastErrorFromErrno(), c.code) << c.errnoValue;
    EXPECT_EQ(host::GetLastError(), c.code);
  }
}

TEST(LastError, IsKeptPerThreadAndEveryCodeHasAText) {
  host::SetLastError(5);
  // A new thread starts with 0, and its own SetLastError(2) leaves the main thread's 5 as it was.
  std::thread([] { EXPECT_EQ(host::GetLastError(), 0u); host::SetLastError(2); }).join();
  EXPECT_EQ(host::GetLastError(), 5u);

  EXPECT_EQ(host::ErrorMessageText(112), "There is not enough space on the disk.");
  EXPECT_EQ(host::ErrorMessageText(80), "The file exists.");
  EXPECT_NE(host::ErrorMessageText(4242).find("4242"), std::string::npos);
}

}  // namespace
