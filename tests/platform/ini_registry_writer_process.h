#pragma once
// The writer program (ini_registry_writer_main.cpp) running as a child process, with the numbers
// of its completed writes read from its output.

#include <sys/types.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace veliro::test {

class WriterProcess {
 public:
  // Starts the writer with these arguments; the child inherits the environment, so it uses the
  // test's prefix. Fails the test (ADD_FAILURE) when it cannot start.
  explicit WriterProcess(const std::vector<std::string>& arguments);
  WriterProcess(const WriterProcess&) = delete;
  WriterProcess& operator=(const WriterProcess&) = delete;
  ~WriterProcess();  // kills a writer that still runs

  // The number of the next completed write; nullopt once the writer's output has ended.
  std::optional<long> NextCompleted();
  void Kill();
  // The exit code, or 128 + the signal that ended the writer.
  int Wait();

 private:
  pid_t pid_ = -1;
  std::FILE* output_ = nullptr;
};

}  // namespace veliro::test
