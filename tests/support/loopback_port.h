#pragma once
// Ports on 127.0.0.1 for the servers the tests start as child programs.

#include <cstdint>

namespace veliro::test {

// A port that was free a moment ago; a server may still lose it to a parallel test, and the
// caller then tries another one. 0 when none could be found.
std::uint16_t FreeLoopbackPort();

// Whether something accepts connections on the port now.
bool AcceptsOnLoopback(std::uint16_t port);

}  // namespace veliro::test
