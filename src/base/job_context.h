#pragma once
// What a job (install, patch, file check, self-update) receives and passes down to every transfer,
// decode and scan below it: where it reports, and the options of its transfers, which carry its
// stop request. Long work checks the stop request between blocks, so a job asked to stop ends
// within a second and keeps what it finished for the next run.

#include <stop_token>

#include "base/progress_sink.h"
#include "base/transfer_options.h"

namespace veliro {

struct JobContext {
  // Null when nobody listens.
  ProgressSink* progress = nullptr;
  // The job's transfer settings; `transfer.stop` is the job's stop request.
  TransferOptions transfer;

  const std::stop_token& stop() const noexcept { return transfer.stop; }
  bool StopRequested() const noexcept { return transfer.stop.stop_requested(); }
};

}  // namespace veliro
