#pragma once
// A progress sink for tests: keeps the counters the job sets, counts its notices and records the
// errors it reports. Jobs may notify from their own thread.

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/progress_sink.h"

namespace veliro::test {

class RecordingProgress final : public ProgressSink {
 public:
  void Notify() override { notices.fetch_add(1, std::memory_order_relaxed); }
  void ReportError(int nCode, std::string_view file) override {
    const std::lock_guard lock(mutex_);
    errors_.emplace_back(nCode, std::string(file));
  }
  using ProgressSink::ReportError;

  std::vector<std::pair<int, std::string>> Errors() const {
    const std::lock_guard lock(mutex_);
    return errors_;
  }

  std::atomic<int> notices{0};

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<int, std::string>> errors_;
};

}  // namespace veliro::test
