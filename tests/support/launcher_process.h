#pragma once
// The launcher program as a child process of a test: started with arguments and environment of
// the test's choosing, its console output read as it comes.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veliro::test {

// The built program: $VELIRO_TEST_BINARY_DIR/src/main/veliro-launcher.
std::filesystem::path LauncherBinary();

class LauncherProcess {
 public:
  LauncherProcess(const std::vector<std::string>& arguments,
                  const std::vector<std::pair<std::string, std::string>>& environment);
  LauncherProcess(const LauncherProcess&) = delete;
  LauncherProcess& operator=(const LauncherProcess&) = delete;
  ~LauncherProcess();

  // Reads output until `text` appears or the time is up.
  bool WaitForOutput(std::string_view text, std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // Reads until the program ends and returns its exit status (-1 when it did not end in time).
  int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(30));
  bool IsRunning();
  // Ends the program at once, as a crash or a power cut would.
  void Kill();
  const std::string& Output() const { return output_; }

 private:
  // False at the end of the output or when nothing came in time.
  bool ReadSome(std::chrono::milliseconds timeout);

  pid_t pid_ = -1;
  int output_fd_ = -1;
  bool exited_ = false;
  std::string output_;
};

}  // namespace veliro::test
