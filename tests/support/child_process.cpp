/*
 * Starts helper programs through posix_spawnp with stdin from /dev/null and both output streams
 * appended to one file, and stops them with SIGTERM, a bounded wait, then SIGKILL, always reaping
 * the child.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace veliro::test {

pid_t SpawnWithOutput(const std::vector<std::string>& arguments, const std::filesystem::path& outputFile) {
  std::vector<char*> argv;
  // posix_spawnp takes char*; the strings stay alive in arguments for the whole call.
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // stderr becomes a copy of descriptor 1, so both streams share the file, in the order the
  // actions run.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  // posix_spawnp searches PATH and returns an error number instead of setting errno; any nonzero
  // value maps to -1.
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? pid : -1;
}

void StopChild(pid_t& pid) {
  // A pid below zero means nothing is running, so calling again after a stop does nothing.
  if (pid < 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  // 250 polls of 20 ms give the child up to five seconds to exit after SIGTERM.
  for (int waited = 0; waited < 250; ++waited) {
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  pid = -1;
}

}  // namespace veliro::test
