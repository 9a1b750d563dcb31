/*
 * Tests ShellOpen and IsUrl. A recorder callback can capture requests instead of acting on them,
 * and VELIRO_SHELL_LOG makes each request append a log line. Otherwise a program file in the
 * prefix is started with its parameters and folder. Missing files and verbs other than open are
 * refused, with a last-error code to tell why.
 */
#include "platform/shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/last_error.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using veliro::test::ReadHostFile;
using veliro::test::ScopedEnvironment;
using veliro::test::TempFolder;
using veliro::test::TempPrefix;

class ShellOpens : public ::testing::Test {
 protected:
  // Unsets the log variable so the caller's environment cannot add logging. The destructor clears
  // the recorder so later tests reach the real handling.
  ShellOpens() { environment_.Set("VELIRO_SHELL_LOG", std::nullopt); }
  ~ShellOpens() override { host::SetShellOpenRecorder({}); }

  TempPrefix prefix_;
  ScopedEnvironment environment_;
};

TEST_F(ShellOpens, RecorderReceivesRequestsInsteadOfTheHost) {
  std::vector<host::ShellOpenRequest> seen;
  host::SetShellOpenRecorder(
      [&](const host::ShellOpenRequest& request) { seen.push_back(request); });

  // The string overload fills in a request whose show command is SW_SHOWNORMAL.
  EXPECT_TRUE(host::ShellOpen("https://veliro.example/main"));
  host::ShellOpenRequest program;
  program.file = R"(C:\P2P\client.exe)";  // need not exist: nothing is started
  program.parameters = "SERVICEURL=a SERVICEID=b VIEW=c";
  program.folder = R"(C:\P2P)";
  program.showCommand = host::SW_SHOW;
  host::Process handle;
  EXPECT_TRUE(host::ShellOpen(program, &handle));
  // A recorded request starts nothing, so the handle stays invalid.
  EXPECT_FALSE(handle.IsValid());

  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].file, "https://veliro.example/main");
  EXPECT_EQ(seen[0].showCommand, host::SW_SHOWNORMAL);
  EXPECT_EQ(seen[1], program);
}

TEST_F(ShellOpens, LogFileGetsOneLinePerRequest) {
  TempFolder folder;
  const fs::path log = folder.path() / "shell.log";
  environment_.Set("VELIRO_SHELL_LOG", log.string());

  EXPECT_TRUE(host::ShellOpen("http://veliro.example/main"));
  host::ShellOpenRequest script;
  script.file = R"(C:\Updater.bat)";
  script.parameters = "tab\there";
  script.showCommand = host::SW_HIDE;
  EXPECT_TRUE(host::ShellOpen(script));

  // Each line holds the verb, file, parameters, folder and numeric show command, separated by
  // tabs. A tab inside a field becomes a space, and absent fields stay empty.
  EXPECT_EQ(ReadHostFile(log),
            "open\thttp://veliro.example/main\t\t\t1\n"
            "open\tC:\\Updater.bat\ttab here\t\t0\n");
}

TEST_F(ShellOpens, ProgramStartsWithItsParametersAndFolder) {
  const fs::path client = prefix_.Host(R"(C:\P2P Client\client.sh)");
  fs::create_directories(client.parent_path());
  TempFolder::WriteHost(client, "#!/bin/sh\nprintf '%s|' \"$(pwd)\" \"$@\" > out.txt\nexit 5\n");
  fs::permissions(client, fs::perms::owner_all, fs::perm_options::add);

  host::ShellOpenRequest request;
  request.file = R"(C:\P2P Client\client.sh)";
  // Parameters split at spaces except inside double quotes, which are dropped, so VIEW=1 2 arrives
  // as one argument.
  request.parameters = R"(SERVICEURL=http://x "VIEW=1 2")";
  request.folder = R"(C:\P2P Client)";
  host::Process process;
  ASSERT_TRUE(host::ShellOpen(request, &process)) << host::GetLastError();
  ASSERT_TRUE(process.IsValid());
  EXPECT_EQ(process.Wait(5000), host::WAIT_OBJECT_0);
  EXPECT_EQ(process.ExitCode(), 5u);
  // The script prints its working folder, so this checks that the folder field sets it. The
  // expected path is canonicalised to compare with what pwd prints.
  EXPECT_EQ(ReadHostFile(client.parent_path() / "out.txt"),
            fs::canonical(client.parent_path()).string() + "|SERVICEURL=http://x|VIEW=1 2|");
}

TEST_F(ShellOpens, RefusesMissingFilesAndOtherVerbs) {
  EXPECT_FALSE(host::ShellOpen(R"(C:\nowhere\page.html)"));
  EXPECT_EQ(host::GetLastError(), host::ERROR_FILE_NOT_FOUND);
  // The empty name counts as a missing file.
  EXPECT_FALSE(host::ShellOpen(""));
  EXPECT_EQ(host::GetLastError(), host::ERROR_FILE_NOT_FOUND);

  host::ShellOpenRequest edit;
  edit.verb = "edit";
  edit.file = "https://veliro.example/";
  // The verb is checked as well: edit is refused even for a URL.
  EXPECT_FALSE(host::ShellOpen(edit));
  EXPECT_EQ(host::GetLastError(), host::ERROR_NOT_SUPPORTED);
}

TEST(ShellUrls, UrlsAreToldApartFromPaths) {
  EXPECT_TRUE(host::IsUrl("https://veliro.example/main"));
  EXPECT_TRUE(host::IsUrl("mailto:someone@example.com"));
  // A scheme may contain + and need not be followed by //. A drive letter or a leading digit does
  // not make a URL.
  EXPECT_TRUE(host::IsUrl("svn+ssh://host/x"));
  EXPECT_FALSE(host::IsUrl(R"(C:\Games\readme.txt)"));
  EXPECT_FALSE(host::IsUrl(R"(readme.txt)"));
  EXPECT_FALSE(host::IsUrl("1http://x"));
}

}  // namespace
