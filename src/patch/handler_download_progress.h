#pragma once
// Passes a file download's progress on to a job's progress sink: the current file's size and
// bytes, and the running count of bytes received.

#include <cstdint>

#include "base/progress_sink.h"
#include "net/target_transfer.h"

namespace veliro {

class HandlerDownloadProgress : public DownloadProgress {
 public:
  explicit HandlerDownloadProgress(ProgressSink& handler) : handler_(handler) {}

  void SetCurrentFileSize(std::uint64_t size) override { handler_.m_nStepTotal = size; }
  void BlockReceived(std::uint64_t fileBytes, std::uint64_t blockBytes) override {
    handler_.m_nStepDone = fileBytes;
    handler_.m_nCompleted += blockBytes;
  }
  void Notify() override { handler_.Notify(); }

 private:
  ProgressSink& handler_;
};

}  // namespace veliro
