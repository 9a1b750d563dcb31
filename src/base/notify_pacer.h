#pragma once
// Counters may move on every received block; a window is told at a human rate. A pacer says when
// a notice is due: at an item's first, then once the interval has passed since the last one. The
// caller adds the item's last notice itself, so the final figures are always shown.

#include <chrono>

namespace veliro {

// About twenty notices a second: smooth to the eye, and a negligible cost to the transfer.
inline constexpr std::chrono::milliseconds kProgressNotifyInterval{50};

class NotifyPacer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit NotifyPacer(std::chrono::milliseconds interval = kProgressNotifyInterval) noexcept
      : interval_(interval) {}

  // True when a notice is due now; counts it as given.
  bool Due() noexcept {
    const auto now = Clock::now();
    if (given_ && now - last_ < interval_) return false;
    given_ = true;
    last_ = now;
    return true;
  }

 private:
  std::chrono::milliseconds interval_;
  bool given_ = false;
  Clock::time_point last_{};
};

}  // namespace veliro
