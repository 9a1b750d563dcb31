/*
 * Helpers for servers that tests start on 127.0.0.1. FreeLoopbackPort lets the kernel pick a port
 * and then releases it. AcceptsOnLoopback probes with a single connect. AwaitLoopbackServer
 * alternates between checking whether the child has exited and probing the port.
 */
#include "support/loopback_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/child_process.h"

namespace veliro::test {
namespace {

sockaddr_in LoopbackAddress(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

}  // namespace

std::uint16_t FreeLoopbackPort() {
  const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return 0;
  // Binding port 0 makes the kernel choose an unused port, and getsockname reads it back. Closing
  // the socket releases the port, so it stays free only until someone else binds it.
  sockaddr_in address = LoopbackAddress(0);
  socklen_t length = sizeof address;
  std::uint16_t port = 0;
  if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  ::close(probe);
  return port;
}

bool AcceptsOnLoopback(std::uint16_t port) {
  const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  const sockaddr_in address = LoopbackAddress(port);
  const bool connected = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(probe);
  return connected;
}

bool AwaitLoopbackServer(pid_t& pid, std::uint16_t port) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // The exit is checked before the connect: once the child is gone, whatever accepts on the port
    // is not this server, so the child is reaped and reported as failed.
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      pid = -1;
      return false;
    }
    if (AcceptsOnLoopback(port)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // After ten seconds without a connection, the child is stopped so that no stray server keeps
  // running.
  StopChild(pid);
  return false;
}

}  // namespace veliro::test
