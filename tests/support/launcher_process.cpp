/*
 * Runs the launcher binary as a forked child with stdout and stderr joined on one pipe, and
 * collects whatever it prints into `output_` as the test asks for more. WaitForOutput and Wait
 * both pull data through ReadSome, which reads at most one chunk per call. Wait drains the output
 * before it reaps the child. Kill and the destructor kill and reap the child unless it has already
 * been reaped; the destructor also closes the read end.
 */
#include "support/launcher_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

namespace veliro::test {

using namespace std::chrono_literals;

std::filesystem::path LauncherBinary() {
  // When the variable is unset, the path is resolved from the current directory.
  const char* binaryDir = std::getenv("VELIRO_TEST_BINARY_DIR");
  return std::filesystem::path(binaryDir != nullptr ? binaryDir : ".") / "src" / "main" /
         "veliro-launcher";
}

LauncherProcess::LauncherProcess(const std::vector<std::string>& arguments,
                                 const std::vector<std::pair<std::string, std::string>>& environment) {
  // Everything the child needs is built before the fork: between fork and exec only
  // async-signal-safe calls are allowed, and the test's servers run threads.
  const std::string program = LauncherBinary().string();
  std::vector<std::string> argumentStore{program};
  argumentStore.insert(argumentStore.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environmentStore;
  // Inherited entries whose name matches an override are dropped and the overrides appended
  // afterwards, so an overridden name such as PATH appears once, with the test's value.
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    bool replaced = false;
    for (const auto& [overrideName, value] : environment) replaced |= name == overrideName;
    if (!replaced) environmentStore.emplace_back(text);
  }
  for (const auto& [name, value] : environment) environmentStore.push_back(name + "=" + value);
  std::vector<char*> argv;
  for (std::string& argument : argumentStore) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : environmentStore) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int pipeEnds[2];
  // If the pipe cannot be made, `pid_` and `output_fd_` stay -1: ReadSome then returns false at
  // once and the destructor kills nothing.
  if (pipe(pipeEnds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    dup2(pipeEnds[1], STDERR_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    execve(program.c_str(), argv.data(), envp.data());
    // Status 127 reports that exec failed; _exit leaves the parent's copied stdio buffers and exit
    // handlers alone.
    _exit(127);
  }
  // The parent must drop its write end, or read would never see end of output after the child
  // exits.
  close(pipeEnds[1]);
  output_fd_ = pipeEnds[0];
}

LauncherProcess::~LauncherProcess() {
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (output_fd_ >= 0) close(output_fd_);
}

bool LauncherProcess::WaitForOutput(std::string_view text, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (output_.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left <= 0ms || !ReadSome(left)) return output_.find(text) != std::string::npos;
  }
  return true;
}

int LauncherProcess::Wait(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  // First drains output until end of stream or until nothing arrives in the remaining time, then
  // polls for the exit every 20 ms until the deadline.
  while (ReadSome(std::chrono::duration_cast<std::chrono::milliseconds>(
      end - std::chrono::steady_clock::now()))) {
  }
  int status = 0;
  while (std::chrono::steady_clock::now() < end) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      // A death by signal maps to 128 plus the signal number: SIGKILL (9) gives 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(20ms);
  }
  return -1;
}

// True only while waitpid reports that the child has not changed state; an exit, or an error from
// waitpid, gives false.
bool LauncherProcess::IsRunning() { return waitpid(pid_, nullptr, WNOHANG) == 0; }

void LauncherProcess::Kill() {
  if (pid_ <= 0 || exited_) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  exited_ = true;
}

bool LauncherProcess::ReadSome(std::chrono::milliseconds timeout) {
  if (timeout <= 0ms || output_fd_ < 0) return false;
  pollfd request{output_fd_, POLLIN, 0};
  // A zero result means nothing arrived in time, and a negative one means poll failed; both end
  // this read.
  if (poll(&request, 1, static_cast<int>(timeout.count())) <= 0) return false;
  char buffer[4096];
  const ssize_t count = read(output_fd_, buffer, sizeof buffer);
  // Zero means every write end is closed (end of output); -1 means the read failed.
  if (count <= 0) return false;
  output_.append(buffer, static_cast<std::size_t>(count));
  return true;
}

}  // namespace veliro::test
