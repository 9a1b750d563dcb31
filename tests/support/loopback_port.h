#pragma once
// Ports on 127.0.0.1 for the servers the tests start as child programs.

#include <sys/types.h>

#include <cstdint>

namespace veliro::test {

// A port that was free a moment ago; a server may still lose it to a parallel test, and the
// caller then tries another one. 0 when none could be found.
std::uint16_t FreeLoopbackPort();

// Whether something accepts connections on the port now.
bool AcceptsOnLoopback(std::uint16_t port);

// Waits up to ten seconds for a server the test started as `pid` to accept on the port. False when
// it exited first (most likely the port was taken meanwhile; `pid` is then -1) or never accepted
// (it is then stopped).
bool AwaitLoopbackServer(pid_t& pid, std::uint16_t port);

}  // namespace veliro::test
