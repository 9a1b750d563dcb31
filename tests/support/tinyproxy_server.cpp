#include "support/tinyproxy_server.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "support/child_process.h"
#include "support/loopback_port.h"

namespace veliro::test {

bool TinyproxyServer::Available() { return ::access(kProgram, X_OK) == 0; }

TinyproxyServer::TinyproxyServer() {
  for (int attempt = 0; attempt < 10; ++attempt) {
    const std::uint16_t port = FreeLoopbackPort();
    if (port != 0 && TryStart(port)) {
      port_ = port;
      return;
    }
  }
  throw std::runtime_error("tinyproxy did not start: " + ReadHostFile(work_.path() / "output.log"));
}

TinyproxyServer::~TinyproxyServer() { StopChild(pid_); }

std::string TinyproxyServer::Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

bool TinyproxyServer::TryStart(std::uint16_t port) {
  const auto config = work_.path() / "tinyproxy.conf";
  // Forwarding only on loopback, for loopback: nothing the test does may leave the machine.
  std::ofstream(config) << "Port " << port << "\nListen 127.0.0.1\nAllow 127.0.0.1\nTimeout 30\n"
                        << "MaxClients 16\nLogLevel Info\nViaProxyName \"veliro-test-proxy\"\n";
  pid_ = SpawnWithOutput({kProgram, "-d", "-c", config.string()}, work_.path() / "output.log");
  if (pid_ < 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    if (AcceptsOnLoopback(port)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  StopChild(pid_);
  return false;
}

}  // namespace veliro::test
