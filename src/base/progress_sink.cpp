#include "base/progress_sink.h"

namespace veliro {

int ProgressPercent(std::uint64_t done, std::uint64_t total) noexcept {
  if (total == 0) return 0;
  if (done > total) done = total;
  // done * 100 overflows 64 bits near the top of the range; 128 bits hold it exactly.
  __extension__ using Wide = unsigned __int128;
  return static_cast<int>(static_cast<Wide>(done) * 100 / total);
}

bool IsAllDone(const ProgressSink& progress) noexcept {
  return progress.m_nTotal != 0 && progress.m_nDone >= progress.m_nTotal;
}

}  // namespace veliro
