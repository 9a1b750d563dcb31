#pragma once
// The package download job: checks every download target (stale or damaged partial files are
// dropped, each is opened for resuming and sized by the server), then fetches them one after the
// other with byte ranges, continuing partial files. Received bytes only ever extend a file, so a
// stop or a failure keeps what arrived for the next run.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/job_context.h"
#include "base/notify_pacer.h"
#include "base/progress_sink.h"
#include "install/error_record.h"
#include "net/orlune_file.h"

namespace veliro {

// Requests in a row that bring no byte before a file's download is given up: a server that
// answers every range with nothing would otherwise be asked for ever.
inline constexpr int kMaxRequestsWithoutData = 3;
// One request asks for at most this many bytes.
inline constexpr std::uint64_t kMaxRangeBytes = 0x40000000;
// A partial file created this long ago or earlier is started afresh.
inline constexpr std::uint64_t kStalePartialSeconds = 86'400;

// How a job ended, for the worker thread's job to report.
struct JobOutcome {
  bool succeeded = false;
  bool ended = false;          // the job state becomes WORK_END
  int errorCode = 0;           // to report (0: nothing to show)
  std::string errorFile;       // shown with the error code's message
  std::string exceptionText;   // a file error the player is shown in a box of its own
};

class InstallDownloadJob {
 public:
  // `progress` gets the download counters; its kind is the caller's.
  explicit InstallDownloadJob(ProgressSink& progress) : m_progress(progress) {}

  JobOutcome Run(std::vector<std::unique_ptr<COrluneFile>> targets, const JobContext& context);

  // The job's size query: status 200 and a Content-Length; adds the size to the overall total.
  BOOL TargetSize(COrluneFile& target, const JobContext& context);
  enum class RequestResult { Done, Failed, ReadFailed, FileFailed };
  // One ranged request from the file's end, for at most kMaxRangeBytes.
  RequestResult TargetDownload(COrluneFile& target, const JobContext& context);

  std::uint64_t OverallTotal() const noexcept { return m_nTotal; }
  std::uint64_t OverallDone() const noexcept { return m_nDone; }

 private:
  void CheckTarget(COrluneFile& target, const std::optional<JobErrorRecord>& record,
                   const std::string& gameCode);
  JobOutcome Download(COrluneFile& target, const JobContext& context);
  // Notifies at most every 50 ms unless `force`.
  void NotifyProgress(bool force);

  ProgressSink& m_progress;
  std::uint64_t m_nTotal = 0;
  std::uint64_t m_nDone = 0;
  NotifyPacer m_pacer;
};

}  // namespace veliro
