#pragma once
// A job's progress record as the window receives it, for the window's tests: the step pair,
// the overall pair (also used as the download pair) and the stage.

#include <cstdint>
#include <memory>

#include "app/callback_handler.h"

namespace veliro::test {

inline std::unique_ptr<CallBackHandler> ProgressRecord(int stage, std::uint64_t stepDone,
                                                       std::uint64_t stepTotal, std::uint64_t done,
                                                       std::uint64_t total) {
  auto handler = std::make_unique<CallBackHandler>(nullptr, nullptr, nullptr);
  handler->m_nStage = stage;
  handler->m_nStepDone = stepDone;
  handler->m_nStepTotal = stepTotal;
  handler->m_nDone = done;
  handler->m_nTotal = total;
  handler->m_nDownloadDone = done;
  handler->m_nDownloadTotal = total;
  return handler;
}

}  // namespace veliro::test
