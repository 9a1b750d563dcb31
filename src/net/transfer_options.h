#pragma once
// Limits and trust settings of one HTTP session. The defaults are the launcher's; tests shorten the
// limits so that a stalled server costs them seconds, and trust a certificate authority of their own.

#include <chrono>
#include <string>

namespace veliro::net {

struct TransferOptions {
  // A server that does not accept the connection within this time counts as unreachable.
  std::chrono::milliseconds connectTimeout{30'000};
  // A transfer slower than `lowSpeedBytesPerSecond` for `lowSpeedTime` is given up, so that a
  // server that stops sending ends the attempt instead of blocking the launcher for ever.
  long lowSpeedBytesPerSecond = 1;
  std::chrono::seconds lowSpeedTime{30};
  // PEM file of the certificate authorities to trust; empty: the system's store. Certificates are
  // always verified.
  std::string caBundle;
};

}  // namespace veliro::net
