// "run": starting programs, waiting for them, and the copy of a self-extracting installer.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "patch/patch_command_parser.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "patch_fixture.h"

namespace veliro {
namespace {

using Clock = std::chrono::steady_clock;

class RunCommandTest : public test::PatchFixture {
 protected:
  // A script below the install folder that records its arguments in "<name>.out" after `seconds`.
  std::string Script(std::string_view name, std::string_view tag, int seconds = 0) {
    const std::string path = InstallPath(name);
    const auto out = prefix_.Host(path + ".out");
    const std::string text = "#!/bin/sh\nsleep " + std::to_string(seconds) + "\nprintf '%s\\n' \"" +
                             std::string(tag) + " $*\" >> '" + out.string() + "'\n";
    host::CreateDirectories(host::WindowsParentFolder(path));
    EXPECT_TRUE(host::ReplaceFileContent(path, text));
    std::filesystem::permissions(prefix_.Host(path), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    return path;
  }
  std::string Output(std::string_view script) {
    return test::ReadHostFile(prefix_.Host(std::string(script) + ".out"));
  }
  int Run(const std::string& command) {
    auto parsed = CreateInstallCommand(command, macros_);
    EXPECT_TRUE(parsed) << command;
    return parsed ? parsed->Execute({}) : -1;
  }
};

TEST_F(RunCommandTest, WaitsOnlyWhenAsked) {
  const std::string script = Script("slow.sh", "ran", 1);

  auto start = Clock::now();
  EXPECT_EQ(Run("run %InstallPath%\\slow.sh /wait"), 0);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(900));
  EXPECT_EQ(Output(script), "ran \n");

  start = Clock::now();
  EXPECT_EQ(Run("run %InstallPath%\\slow.sh"), 0);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(700));
  EXPECT_EQ(Output(script), "ran \n");   // still sleeping
  for (int i = 0; i < 100 && Output(script) == "ran \n"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(Output(script), "ran \nran \n");
}

TEST_F(RunCommandTest, AFailedStartReturnsTheSystemError) {
  EXPECT_EQ(Run("run %InstallPath%\\missing.exe"), 2);
  ASSERT_TRUE(host::ReplaceFileContent(InstallPath("data.bin"), "neither a program nor a script"));
  EXPECT_EQ(Run("run %InstallPath%\\data.bin"), 193);
}

TEST_F(RunCommandTest, SelfExtractingInstallerRunsFromItsCopy) {
  Script("redist\\setup.sh", "v1");
  const std::string command = "run '%InstallPath%\\redist\\setup.sh /q' /wait";
  EXPECT_EQ(Run(command), 0);
  EXPECT_TRUE(host::PathExists("C:\\TempDir\\setup.sh"));
  // The copy ran, with the extraction folder on the same drive; its output lands beside the
  // original, where the script writes it.
  EXPECT_EQ(Output(InstallPath("redist\\setup.sh")), "v1 /q /t:C:\\temp\n");

  // A second run finds the copy and does not write it again.
  const FILETIME marked = host::FileTimeFromUnix(1'000'000'000);
  ASSERT_TRUE(host::SetFileTimes("C:\\TempDir\\setup.sh", nullptr, nullptr, &marked));
  EXPECT_EQ(Run(command), 0);
  EXPECT_EQ(host::GetFileTimes("C:\\TempDir\\setup.sh")->lastWrite.ticks, marked.ticks);
  EXPECT_EQ(Output(InstallPath("redist\\setup.sh")), "v1 /q /t:C:\\temp\nv1 /q /t:C:\\temp\n");

  // A changed installer of the same name replaces the copy: the old one must not run instead.
  Script("redist\\setup.sh", "v2");
  EXPECT_EQ(Run(command), 0);
  EXPECT_EQ(Output(InstallPath("redist\\setup.sh")),
            "v1 /q /t:C:\\temp\nv1 /q /t:C:\\temp\nv2 /q /t:C:\\temp\n");
}

}  // namespace
}  // namespace veliro
