#pragma once
// Limits, trust settings and the stop request of one HTTP session. The defaults are the launcher's; tests shorten the
// limits so that a stalled server costs them seconds, and trust a certificate authority of their own.

#include <chrono>
#include <cstdint>
#include <stop_token>
#include <string>

namespace veliro {

// The receive rate the player allowed the launcher (--rate-limit, VELIRO_RATE_LIMIT), in bytes
// per second, 0 for none. Every TransferOptions starts from it, so no transfer can slip past it.
// Returns the previous limit, so a test can put it back.
std::uint64_t SetReceiveRateLimit(std::uint64_t bytesPerSecond) noexcept;
std::uint64_t ReceiveRateLimit() noexcept;

struct TransferOptions {
  // A server that does not accept the connection within this time counts as unreachable.
  std::chrono::milliseconds connectTimeout{30'000};
  // A transfer slower than `lowSpeedBytesPerSecond` for `lowSpeedTime` is given up, so that a
  // server that stops sending ends the attempt instead of blocking the launcher for ever.
  long lowSpeedBytesPerSecond = 1;
  std::chrono::seconds lowSpeedTime{30};
  // The whole transfer, connection to last byte, ends failed after this time; zero: no deadline.
  // A large download may take hours, so only small texts get one (SmallTextOptions): a server that
  // trickles a configuration just above the low-speed limit would otherwise hold the launcher.
  std::chrono::milliseconds totalTimeout{0};
  // PEM file of the certificate authorities to trust; empty: the system's store. Certificates are
  // always verified.
  std::string caBundle;
  // The stop request of the job the transfer runs for: a transfer that sees it ends within one
  // wait of its poll loop, failed with ERROR_OPERATION_ABORTED, keeping what it wrote.
  std::stop_token stop;
  // The most bytes per second the transfer receives, on a line the player shares; 0: no limit.
  std::uint64_t maxReceiveBytesPerSecond = ReceiveRateLimit();
};

// A small text (a configuration, a server's answer) arrives in seconds; a minute is ample.
inline constexpr std::chrono::milliseconds kSmallTextDeadline{60'000};

// `options` for fetching a small text: the caller's deadline when it has a shorter one, otherwise
// kSmallTextDeadline.
inline TransferOptions SmallTextOptions(TransferOptions options = {}) {
  if (options.totalTimeout.count() <= 0 || options.totalTimeout > kSmallTextDeadline)
    options.totalTimeout = kSmallTextDeadline;
  return options;
}

}  // namespace veliro
