/*
 * Runs the writer program as a child through posix_spawn, with its standard output on a pipe.
 * NextCompleted reads one decimal number per completed write from that pipe until end of output.
 * Kill and Wait end and reap the child. The destructor does both for a child that still runs, then
 * closes the pipe.
 */
#include "ini_registry_writer_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace veliro::test {

WriterProcess::WriterProcess(const std::vector<std::string>& arguments) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) {
    ADD_FAILURE() << "pipe failed";
    return;
  }
  std::vector<std::string> argvText{VELIRO_INI_REGISTRY_WRITER};
  argvText.insert(argvText.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& text : argvText) argv.push_back(text.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child the pipe's write end becomes standard output, and both original descriptors are
  // closed, so stdout is the only copy of the pipe there.
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
  const int error = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  if (error != 0) {
    ::close(pipeEnds[0]);
    pid_ = -1;
    ADD_FAILURE() << "cannot start " << argv[0];
    return;
  }
  output_ = ::fdopen(pipeEnds[0], "r");
}

WriterProcess::~WriterProcess() {
  if (pid_ > 0) {
    Kill();
    Wait();
  }
  if (output_ != nullptr) std::fclose(output_);
}

std::optional<long> WriterProcess::NextCompleted() {
  long n = 0;
  if (output_ == nullptr || std::fscanf(output_, "%ld", &n) != 1) return std::nullopt;
  return n;
}

void WriterProcess::Kill() {
  if (pid_ > 0) ::kill(pid_, SIGKILL);
}

int WriterProcess::Wait() {
  if (pid_ <= 0) return -1;
  int status = 0;
  // waitpid is retried when a signal interrupts it. pid_ is cleared afterwards, so a later Kill,
  // Wait or destructor does not touch the reaped process.
  while (::waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  pid_ = -1;
  // For example, a child ended by SIGKILL (9) gives 128 + 9 = 137, and a normal exit gives its own
  // exit code.
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

}  // namespace veliro::test
