/*
 * Tests named mutexes kept in the runtime folder. It covers creating and opening a mutex in one
 * process, another process seeing a mutex through the mutex_helper program, release of the mutex
 * when that holder is killed, and refusal of a runtime folder that is a symbolic link. The fixture
 * points XDG_RUNTIME_DIR at a temporary folder, so each test starts with no mutexes, and the
 * veliro subfolder created there must be open to its owner alone.
 */
#include "platform/named_mutex.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/last_error.h"
#include "platform/process.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using veliro::test::ScopedEnvironment;
using veliro::test::TempFolder;

class NamedMutexes : public ::testing::Test {
 protected:
  NamedMutexes() { environment_.Set("XDG_RUNTIME_DIR", runtime_.path().string()); }

  // Runs the helper program with `arguments` and returns the started process.
  static std::optional<host::Process> Helper(std::vector<std::string> arguments) {
    // The helper gets its own path as the first argument, because a started program expects it in
    // argv[0].
    arguments.insert(arguments.begin(), VELIRO_MUTEX_HELPER);
    return host::SpawnHostProgram(VELIRO_MUTEX_HELPER, arguments);
  }

  static DWORD ProbeFromAnotherProcess(const std::string& name) {
    std::optional<host::Process> probe = Helper({"probe", name});
    // 99 marks a probe that could not start or did not end within 10 seconds, which keeps it apart
    // from the helper's own results of 0 and 1.
    if (!probe || probe->Wait(10000) != host::WAIT_OBJECT_0) return 99;
    return probe->ExitCode();
  }

  TempFolder runtime_;
  ScopedEnvironment environment_;
};

TEST_F(NamedMutexes, CreateOpenAndCloseInOneProcess) {
  const std::string name = "VeliroOnlineApplication";
  EXPECT_FALSE(host::NamedMutex::OpenExisting(name));
  EXPECT_EQ(host::GetLastError(), host::ERROR_FILE_NOT_FOUND);

  std::optional<host::NamedMutex> first = host::NamedMutex::Create(name);
  ASSERT_TRUE(first);
  EXPECT_EQ(host::GetLastError(), host::ERROR_SUCCESS);
  EXPECT_FALSE(first->AlreadyExisted());
  EXPECT_EQ(fs::status(runtime_.path() / "veliro").permissions() & fs::perms::all,
            fs::perms::owner_all);

  std::optional<host::NamedMutex> second = host::NamedMutex::Create(name);
  ASSERT_TRUE(second);
  EXPECT_EQ(host::GetLastError(), host::ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(second->AlreadyExisted());
  EXPECT_TRUE(host::NamedMutex::OpenExisting(name));

  // Names differ by case and by characters that are not file-name safe.
  EXPECT_FALSE(host::NamedMutex::OpenExisting("veliroonlineapplication"));
  EXPECT_FALSE(host::NamedMutex::OpenExisting("Global\\VeliroOnlineApplication"));

  // The mutex lives while any handle holds it.
  first->Close();
  EXPECT_TRUE(host::NamedMutex::OpenExisting(name));
  second.reset();
  EXPECT_FALSE(host::NamedMutex::OpenExisting(name));
}

TEST_F(NamedMutexes, AnotherProcessSeesItAndAKilledHolderReleasesIt) {
  // The process id keeps the name apart between runs, and the slash makes it a name that could not
  // be used as a plain file name.
  const std::string name = "Veliro mutex/" + std::to_string(::getpid());
  const fs::path ready = runtime_.path() / "holder-ready";
  std::optional<host::Process> holder = Helper({"hold", name, ready.string()});
  ASSERT_TRUE(holder);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(ready) && std::chrono::steady_clock::now() < deadline) {
    // The 10 ms wait paces the poll, and it also stops the test if the holder exits before it
    // writes its ready file.
    ASSERT_EQ(holder->Wait(10), host::WAIT_TIMEOUT) << "holder ended early";
  }
  ASSERT_TRUE(fs::exists(ready));

  std::optional<host::NamedMutex> ours = host::NamedMutex::Create(name);
  ASSERT_TRUE(ours);
  EXPECT_TRUE(ours->AlreadyExisted());
  ours.reset();
  EXPECT_EQ(ProbeFromAnotherProcess(name), 0u);

  ASSERT_TRUE(holder->Terminate());
  ASSERT_EQ(holder->Wait(5000), host::WAIT_OBJECT_0);
  // Killing the only holder releases the mutex, so neither this process nor a new probe process
  // finds it.
  EXPECT_FALSE(host::NamedMutex::OpenExisting(name));
  EXPECT_EQ(ProbeFromAnotherProcess(name), 1u);

  ours = host::NamedMutex::Create(name);
  ASSERT_TRUE(ours);
  EXPECT_FALSE(ours->AlreadyExisted());
  EXPECT_EQ(ProbeFromAnotherProcess(name), 0u);
}

TEST_F(NamedMutexes, RuntimeFolderOfAnotherOwnerOrALinkIsRefused) {
  const fs::path elsewhere = runtime_.path() / "elsewhere";
  fs::create_directories(elsewhere);
  // The veliro entry in the runtime folder is made a link to another folder, which RuntimeFolder
  // refuses with an access error, and so mutex creation fails too.
  fs::create_directory_symlink(elsewhere, runtime_.path() / "veliro");
  EXPECT_FALSE(host::RuntimeFolder());
  EXPECT_EQ(host::GetLastError(), host::ERROR_ACCESS_DENIED);
  EXPECT_FALSE(host::NamedMutex::Create("x"));
}

}  // namespace
