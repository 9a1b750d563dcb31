/*
 * Tests the mapping between Windows paths and host paths. It covers where the prefix folder comes
 * from, how drive letters and Z: map to host folders in both directions, how "." and ".." are
 * resolved on the text, which relative names are refused, and how Windows path strings are split
 * and joined. DriveTable is one shared instance, so a test that changes the environment calls
 * Reload before reading from it.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/last_error.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using veliro::test::TempPrefix;

namespace {

TEST(DriveTable, PrefixComesFromVeliroThenWineThenXdg) {
  TempPrefix guard;  // restores VELIRO_PREFIX afterwards
  struct Case {
    const char* veliro;
    const char* wine;
    const char* xdg;
    const char* expected;
  } cases[] = {
      {"/p/veliro", "/p/wine", "/p/xdg", "/p/veliro"},
      {nullptr, "/p/wine", "/p/xdg", "/p/wine"},
      {nullptr, nullptr, "/p/xdg", "/p/xdg/veliro-launcher"},
  };
  // The guard covers VELIRO_PREFIX, so WINEPREFIX and XDG_DATA_HOME are saved here and put back by
  // hand at the end; a null getenv result is restored as an unset variable.
  const char* oldWine = std::getenv("WINEPREFIX");
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const std::string savedWine = oldWine ? oldWine : "";
  const std::string savedXdg = oldXdg ? oldXdg : "";
  const std::string savedVeliro = guard.prefix().string();
  for (const auto& c : cases) {
    c.veliro ? ::setenv("VELIRO_PREFIX", c.veliro, 1) : ::unsetenv("VELIRO_PREFIX");
    c.wine ? ::setenv("WINEPREFIX", c.wine, 1) : ::unsetenv("WINEPREFIX");
    c.xdg ? ::setenv("XDG_DATA_HOME", c.xdg, 1) : ::unsetenv("XDG_DATA_HOME");
    host::DriveTable::Instance().Reload();
    // In the last case neither VELIRO_PREFIX nor WINEPREFIX is set, so the prefix is the
    // XDG_DATA_HOME value "/p/xdg" with "veliro-launcher" appended.
    EXPECT_EQ(host::PrefixFolder(), fs::path(c.expected));
  }
  oldWine ? ::setenv("WINEPREFIX", savedWine.c_str(), 1) : ::unsetenv("WINEPREFIX");
  oldXdg ? ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
  ::setenv("VELIRO_PREFIX", savedVeliro.c_str(), 1);
}

TEST(DriveTable, MapsWindowsPathsThroughDriveLinks) {
  TempPrefix prefix;
  const fs::path games = prefix.prefix() / "games-disk";
  fs::create_directories(games);
  ASSERT_TRUE(host::DriveTable::Instance().MapDrive('d', games));

  const std::string driveC = prefix.driveC().string();
  // The expected D: root is the canonical form of the games folder, so a temporary folder reached
  // through a link still compares equal.
  const std::string driveD = fs::canonical(games).string();
  struct Case {
    const char* windows;
    std::string host;
  } cases[] = {
      {"C:\\Games\\Veliro\\bin\\client.cfg", driveC + "/Games/Veliro/bin/client.cfg"},
      {"c:\\Games", driveC + "/Games"},                         // letter without regard to case
      {"C:/mixed\\separators//twice", driveC + "/mixed/separators/twice"},
      {"D:\\Veliro", driveD + "/Veliro"},
      {"d:\\Veliro", driveD + "/Veliro"},
      {"Z:\\opt\\veliro", "/opt/veliro"},
      {"\\\\?\\C:\\long", driveC + "/long"},
      {"C:", driveC},
      {"C:\\Games\\", driveC + "/Games/"},
      // Windows resolves "." and ".." on the text and never above a drive's root.
      {"C:\\Games\\..\\Veliro\\.\\bin", driveC + "/Veliro/bin"},
      {"C:\\..\\..\\etc\\passwd", driveC + "/etc/passwd"},
      {"D:\\Veliro\\..\\..", driveD},
      {"\\..\\tmp", "/tmp"},
  };
  for (const auto& c : cases) {
    const auto mapped = host::ToHostPath(c.windows);
    ASSERT_TRUE(mapped.has_value()) << c.windows;
    EXPECT_EQ(mapped->string(), c.host) << c.windows;
  }

  // Clearing the error first proves that the failing lookup on the unmapped Q: drive sets
  // ERROR_PATH_NOT_FOUND itself.
  host::SetLastError(0);
  EXPECT_FALSE(host::ToHostPath("Q:\\nowhere").has_value());
  EXPECT_EQ(host::GetLastError(), host::ERROR_PATH_NOT_FOUND);
  // A UNC server path has no drive letter to map, so it fails as well.
  EXPECT_FALSE(host::ToHostPath("\\\\server\\share\\x").has_value());
}

TEST(DriveTable, HostPathsMapBackByTheLongestDriveRoot) {
  TempPrefix prefix;
  fs::create_directories(prefix.driveC() / "Program Files" / "Veliro");
  // Drive C: lies inside the prefix, and the prefix lies under "/", which is Z:. The longer C:
  // root wins, so the path comes back as a C: path.
  EXPECT_EQ(host::ToWindowsPath(prefix.driveC() / "Program Files" / "Veliro"),
            "C:\\Program Files\\Veliro");
  EXPECT_EQ(host::ToWindowsPath(prefix.driveC()), "C:\\");
  EXPECT_EQ(host::ToWindowsPath("/opt/veliro/bin"), "Z:\\opt\\veliro\\bin");
  EXPECT_EQ(host::ToWindowsPath("/"), "Z:\\");

  // A round trip keeps the name.
  const auto back = host::ToHostPath(host::ToWindowsPath(prefix.driveC() / "x.txt"));
  ASSERT_TRUE(back.has_value());
  // The way back yields the canonical drive C: folder, so the expected value is made canonical
  // too.
  EXPECT_EQ(*back, fs::canonical(prefix.driveC()) / "x.txt");
}

TEST(SafeRelativePath, RefusesNamesThatLeaveTheirFolder) {
  struct Case {
    const char* name;
    bool safe;
  } cases[] = {
      {"bin\\client.cfg", true},   {"data/maps/a.map", true},   {"a..b\\c", true},
      {".\\here", true},           {"..", false},               {"..\\escape", false},
      {"bin\\..\\..\\x", false},   {"bin/../x", false},         {"\\rooted", false},
      {"/etc/passwd", false},      {"C:\\Windows\\x", false},   {"c:relative", false},
      {"", false},                 {"data\\..", false},
  };
  // "a..b" passes because only a whole ".." component counts. "data\\.." is refused even though it
  // comes back to its starting folder. The drive-relative "c:relative" and the empty name are
  // refused as well.
  for (const auto& c : cases) EXPECT_EQ(host::IsSafeRelativePath(c.name), c.safe) << c.name;
}

TEST(WindowsPathStrings, SplitAndJoinWorkOnTheTextAsWritten) {
  EXPECT_EQ(host::JoinWindowsPath("C:\\Games", "a.txt"), "C:\\Games\\a.txt");
  EXPECT_EQ(host::JoinWindowsPath("C:\\Games\\", "a.txt"), "C:\\Games\\a.txt");
  EXPECT_EQ(host::WindowsParentFolder("C:\\Games\\a.txt"), "C:\\Games");
  // The parent of a file at a drive's root keeps the trailing backslash, giving "C:\\".
  EXPECT_EQ(host::WindowsParentFolder("C:\\a.txt"), "C:\\");
  EXPECT_EQ(host::WindowsFileName("C:\\Games\\a.txt"), "a.txt");
  EXPECT_EQ(host::WindowsFileName("a.txt"), "a.txt");
}

}  // namespace
