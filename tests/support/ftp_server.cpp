/*
 * Runs the Python FTP test server as a child process. The constructor turns the requested faults
 * into command-line flags, then waits for the script to write its chosen port to a file. Commands
 * reads the command log the script keeps, and the destructor stops the child.
 */
#include "support/ftp_server.h"

#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/child_process.h"

namespace veliro::test {
namespace {

constexpr const char* kPython = "/usr/bin/python3";

std::filesystem::path Script() { return std::filesystem::path(VELIRO_TEST_SUPPORT_DIR) / "ftp_server.py"; }

}  // namespace

// Tests can skip when python3 is missing or cannot import pyftpdlib.
bool FtpServer::Available() {
  return ::access(kPython, X_OK) == 0 &&
         std::system("/usr/bin/python3 -c 'import pyftpdlib' >/dev/null 2>&1") == 0;
}

FtpServer::FtpServer(Faults faults) : root_(work_.path() / "root") {
  std::filesystem::create_directories(root_);
  const auto portFile = work_.path() / "port";
  std::vector<std::string> arguments{kPython, Script().string(), "--root", root_.string(), "--user", kUser,
                                     "--password", kPassword, "--port-file", portFile.string(),
                                     "--command-log", (work_.path() / "commands.log").string()};
  if (faults.refuseRest) arguments.push_back("--refuse-rest");
  // A dropAfter of 0 adds no flag, so no upload is cut.
  if (faults.dropAfter) arguments.insert(arguments.end(), {"--drop-after", std::to_string(faults.dropAfter)});
  if (faults.silent) arguments.push_back("--silent");
  pid_ = SpawnWithOutput(arguments, work_.path() / "output.log");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  // Polls the port file every 20 ms for up to 15 seconds. A failed spawn leaves pid_ at -1 and
  // skips the wait entirely.
  while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
    const std::string port = ReadHostFile(portFile);
    // The file reads as empty until the script has written the port.
    if (!port.empty()) {
      port_ = static_cast<std::uint16_t>(std::stoi(port));
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The destructor does not run after a constructor throws, so the child must be stopped here
  // first.
  StopChild(pid_);
  throw std::runtime_error("FTP server did not start: " + ReadHostFile(work_.path() / "output.log"));
}

FtpServer::~FtpServer() { StopChild(pid_); }

std::string FtpServer::Commands() const { return ReadHostFile(work_.path() / "commands.log"); }

}  // namespace veliro::test
