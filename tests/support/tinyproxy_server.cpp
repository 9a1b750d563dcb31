#include "support/tinyproxy_server.h"

#include <unistd.h>

#include <fstream>
#include <stdexcept>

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
  // An exit before accepting most likely means the port was taken meanwhile.
  return AwaitLoopbackServer(pid_, port);
}

}  // namespace veliro::test
