/*
 * Tests how special-folder ids, the temp path and the Windows folder map to paths. Home folders
 * come from the xdg user-dirs file or the XDG environment variables, else from defaults below
 * HOME, and are shown through the Z: drive. Windows folders such as AppData sit on the prefix's C:
 * drive under the USER name. The fixture pins HOME and USER and unsets the XDG and TMPDIR
 * variables, so only each test's own settings count.
 */
#include "platform/special_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/last_error.h"
#include "platform/paths.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using veliro::test::ScopedEnvironment;
using veliro::test::TempFolder;
using veliro::test::TempPrefix;

class SpecialFolders : public ::testing::Test {
 protected:
  SpecialFolders() {
    environment_.Set("HOME", home_.path().string())
        .Set("USER", "tester")
        .Set("XDG_CONFIG_HOME", std::nullopt)
        .Set("XDG_DATA_HOME", std::nullopt)
        .Set("XDG_DESKTOP_DIR", std::nullopt)
        .Set("XDG_DOCUMENTS_DIR", std::nullopt)
        .Set("TMPDIR", std::nullopt);
  }

  // The Windows name the launcher sees for a folder below the test's home.
  std::string InHome(std::string_view relative) const {
    return host::ToWindowsPath(home_.path() / fs::path(relative));
  }

  TempFolder home_;
  ScopedEnvironment environment_;
  TempPrefix prefix_;
};

TEST_F(SpecialFolders, EachIdHasItsPlace) {
  // Shows $HOME expanded inside the user-dirs file and an absolute path taken as it is; the
  // comment line is skipped.
  home_.Write(".config/user-dirs.dirs",
              "# written by xdg-user-dirs-update\n"
              "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
              "XDG_DOCUMENTS_DIR=\"" +
                  (home_.path() / "Docs").string() + "\"\n");
  struct Case {
    int csidl;
    std::string expected;
  };
  // Both program-menu ids map to the same applications folder under the data home.
  const Case cases[] = {
      {host::CSIDL_PROGRAMS, InHome(".local/share/applications")},
      {host::CSIDL_COMMON_PROGRAMS, InHome(".local/share/applications")},
      {host::CSIDL_DESKTOPDIRECTORY, InHome("Schreibtisch")},
      {host::CSIDL_PERSONAL, InHome("Docs")},
      {host::CSIDL_FAVORITES, R"(C:\users\tester\Favorites)"},
      {host::CSIDL_APPDATA, R"(C:\users\tester\AppData\Roaming)"},
      {host::CSIDL_WINDOWS, R"(C:\windows)"},
      {host::CSIDL_PROGRAM_FILES, R"(C:\Program Files)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::GetSpecialFolderPath(c.csidl).value_or("<none>"), c.expected) << c.csidl;
  }
  // Home folders are named through a drive: Z: covers the whole host.
  EXPECT_TRUE(InHome("Docs").starts_with("Z:\\"));

  // An id with no mapping returns nullopt and sets ERROR_INVALID_PARAMETER.
  EXPECT_FALSE(host::GetSpecialFolderPath(7));
  EXPECT_EQ(host::GetLastError(), host::ERROR_INVALID_PARAMETER);
  EXPECT_EQ(host::GetWindowsDirectory(), R"(C:\windows)");
}

TEST_F(SpecialFolders, EnvironmentAndDefaultsWithoutUserDirs) {
  EXPECT_EQ(host::GetSpecialFolderPath(host::CSIDL_DESKTOPDIRECTORY), InHome("Desktop"));
  EXPECT_EQ(host::GetSpecialFolderPath(host::CSIDL_PERSONAL), InHome("Documents"));

  TempFolder elsewhere;
  // Without a user-dirs file, XDG_DESKTOP_DIR from the environment is used, and XDG_DATA_HOME
  // moves the programs folder to its applications subfolder.
  environment_.Set("XDG_DESKTOP_DIR", (elsewhere.path() / "desk").string())
      .Set("XDG_DATA_HOME", elsewhere.path().string());
  EXPECT_EQ(host::GetSpecialFolderPath(host::CSIDL_DESKTOPDIRECTORY),
            host::ToWindowsPath(elsewhere.path() / "desk"));
  EXPECT_EQ(host::GetSpecialFolderPath(host::CSIDL_PROGRAMS),
            host::ToWindowsPath(elsewhere.path() / "applications"));
}

TEST_F(SpecialFolders, TempPathEndsWithABackslashAndExists) {
  const std::string inPrefix = host::GetTempPath();
  // Without TMPDIR the temp folder lies inside the prefix under the user's name, and it exists
  // once the call returns.
  EXPECT_EQ(inPrefix, "C:\\users\\tester\\Temp\\");
  EXPECT_TRUE(fs::is_directory(prefix_.Host(R"(C:\users\tester\Temp)")));

  TempFolder tmp;
  environment_.Set("TMPDIR", tmp.path().string());
  // With TMPDIR set, that host folder is returned by its Windows name, still with the trailing
  // backslash.
  EXPECT_EQ(host::GetTempPath(), host::ToWindowsPath(tmp.path()) + "\\");
}

}  // namespace
