/*
 * Keeps the process-wide receive rate limit in an atomic, so any thread may set or read it; 0
 * means no limit.
 */
#include "base/transfer_options.h"

#include <atomic>

namespace veliro {
namespace {

std::atomic<std::uint64_t> g_receiveRateLimit{0};

}  // namespace

std::uint64_t SetReceiveRateLimit(std::uint64_t bytesPerSecond) noexcept {
  return g_receiveRateLimit.exchange(bytesPerSecond);
}

std::uint64_t ReceiveRateLimit() noexcept { return g_receiveRateLimit.load(); }

}  // namespace veliro
