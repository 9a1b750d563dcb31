/*
 * Downloads the install packages for the worker thread. Run first checks every target: CheckTarget
 * drops a partial file left by a failed job of the same game or created a day or more ago, the
 * file is opened for resuming, and TargetSize asks the server for its length, adding it to
 * m_nTotal. Only after every target is sized is the error record deleted. Download then fetches
 * each file in turn through repeated TargetDownload range requests until the file reaches its
 * size. m_nDone and m_nTotal feed the ProgressSink counters, which are pushed through the pacer
 * unless a notification is forced.
 */
#include "install/install_download.h"

#include <algorithm>
#include <exception>
#include <string_view>

#include "base/error_codes.h"
#include "base/log.h"
#include "net/exception_log.h"
#include "net/http_session.h"
#include "net/transfer_constants.h"
#include "platform/files.h"
#include "platform/last_error.h"

namespace veliro {
namespace {

constexpr const char* kActionTag = "CInstallDownload::Action";
constexpr const char* kSizeTag = "CInstallDownload::TargetSize";
constexpr const char* kDownloadTag = "CInstallDownload::TargetDownload";
constexpr std::uint64_t kTicksPerSecond = 10'000'000;

int LastError() { return static_cast<int>(host::GetLastError()); }

// Opens the URL, reconnecting up to the primitives' limit; logs each attempt as the job does.
bool OpenWithReconnection(net::HttpSession& session, const std::string& url,
                          const std::vector<std::string>& headers, const char* tag) {
  WRITE_LOG(tag, "InternetOpenUrl(timeout : %d)", net::kLoggedOpenTimeout);
  // The callback runs once per reconnection attempt, so the log shows each attempt's number with
  // the error that caused it.
  if (net::OpenUrlReconnecting(session, url, headers, [tag](int attempt) {
        WRITE_LOG(tag, "ReConnection(iCount : %d, GetLastError : %d)", attempt, LastError());
      })) {
    return true;
  }
  WRITE_LOG(tag, "hConnect Error(%d).", LastError());
  return false;
}

// Outcome with no file name and no exception text: only the code, or nothing when it is 0, is
// reported.
JobOutcome Failure(int code, bool ended) { return JobOutcome{false, ended, code, {}, {}}; }

}  // namespace

void InstallDownloadJob::NotifyProgress(bool force) {
  // Forced notifications are used at stage changes and after each whole file, so the player always
  // sees those even within the pacing interval.
  if (m_pacer.Due() || force) m_progress.Notify();
}

BOOL InstallDownloadJob::TargetSize(COrluneFile& target, const JobContext& context) {
  try {
    WRITE_LOG(kSizeTag, "start.");
    WRITE_LOG(kSizeTag, "Internet Explorer : %d", m_progress.m_nBrowserVersion);
    WRITE_LOG(kSizeTag, "InternetOpen");
    const auto session = net::HttpSession::Open(net::kPrimitiveAgent, context.transfer);
    if (!session) {
      WRITE_LOG(kSizeTag, "hSession Error : %d", LastError());
      return FALSE;
    }
    if (!OpenWithReconnection(*session, target.GetUrl(), {}, kSizeTag)) return FALSE;
    // Only a plain 200 is accepted for sizing; a redirect or error status leaves the target
    // unsized and the job ends with ERROR_NO_FILE_SIZE.
    const std::optional<long> status = session->StatusCode();
    if (!status) {
      WRITE_LOG(kSizeTag, "HttpQueryInfo Error(%d).", LastError());
      return FALSE;
    }
    if (*status != 200) {
      WRITE_LOG(kSizeTag, "HttpQueryInfo : szStatus(%ld)", *status);
      return FALSE;
    }
    const std::optional<std::string> lengthText = session->HeaderValue("Content-Length");
    const std::optional<std::uint64_t> length = lengthText ? net::ParseContentLength(*lengthText) : std::nullopt;
    if (!length) {
      WRITE_LOG(kSizeTag, "HttpQueryInfo : HTTP_QUERY_CONTENT_LENGTH Error(%d).", LastError());
      return FALSE;
    }
    WRITE_LOG(kSizeTag, "HttpQueryInfo : HTTP_QUERY_CONTENT_LENGTH : %s", lengthText->c_str());
    // m_nTotal sums every target's length, so overall progress spans all packages, not the current
    // file.
    target.SetTotalSize(*length);
    m_nTotal += *length;
    return TRUE;
  } catch (const std::exception& error) {
    net::LogExceptionError(kSizeTag, __LINE__, error);
    return FALSE;
  }
}

InstallDownloadJob::RequestResult InstallDownloadJob::TargetDownload(COrluneFile& target,
                                                                     const JobContext& context) {
  try {
    WRITE_LOG(kDownloadTag, "start.");
    WRITE_LOG(kDownloadTag, "InternetOpen");
    const auto session = net::HttpSession::Open(net::kPrimitiveAgent, context.transfer);
    if (!session) {
      WRITE_LOG(kDownloadTag, "InternetOpen Error(%d).", LastError());
      return RequestResult::Failed;
    }
    std::uint64_t from = target.GetCurrentSize();
    const std::uint64_t expected = target.GetTotalSize();
    // Caps one request at kMaxRangeBytes. For a 3 GiB file starting at 0, the first request asks
    // for 0 to 1 GiB; once under 1 GiB remains, `to` is the expected size itself.
    const std::uint64_t to = expected - from > kMaxRangeBytes ? from + kMaxRangeBytes : expected;
    const std::vector<std::string> range{"Range:bytes=" + std::to_string(from) + "-" + std::to_string(to)};
    if (!OpenWithReconnection(*session, target.GetUrl(), range, kDownloadTag)) return RequestResult::Failed;

    WRITE_LOG(kDownloadTag, "HttpQueryInfo : HTTP_QUERY_STATUS_CODE");
    const std::optional<long> status = session->StatusCode();
    if (!status) {
      WRITE_LOG(kDownloadTag, "HttpQueryInfo Error(%d).", LastError());
      return RequestResult::Failed;
    }
    WRITE_LOG(kDownloadTag, "szStatus : %ld.", *status);
    if ((*status == 206 || *status == 200) && to != 0) {
      // A 200 is the whole file, which replaces the partial one instead of following it; a 206
      // that does not start at the file's end would put bytes in the wrong place and is not used.
      if (*status == 200 && from != 0) {
        if (!target.Restart()) return RequestResult::FileFailed;
        // The restarted file's earlier bytes were already counted into m_nDone, either in Download
        // or by earlier requests, so they are taken back before the whole body is counted again.
        m_nDone -= from;
        from = 0;
      }
      if (*status == 206 && net::ParseContentRangeStart(session->HeaderValue("Content-Range").value_or("")) != from) {
        WRITE_LOG(kDownloadTag, "Content-Range does not start at %llu.", static_cast<unsigned long long>(from));
        // Returning Done with nothing written counts as a request without data in Download, so a
        // server that keeps answering with the wrong range is given up after
        // kMaxRequestsWithoutData requests.
        return RequestResult::Done;
      }
      while (from < to) {
        // Whole received blocks, where the session holds them: no copy before the file.
        std::string_view block;
        if (!session->ReadBlock(block)) {
          WRITE_LOG(kDownloadTag, "InternetReaFile Error(%d).", LastError());
          return RequestResult::ReadFailed;
        }
        // An empty block ends this request's body; the request still ends as Done, and Download
        // decides from the file's growth whether to ask again.
        if (block.empty()) {
          WRITE_LOG(kDownloadTag, "dwBytes Error(%d).", LastError());
          break;
        }
        // Never past the expected size: a server that sends more would grow the file beyond it.
        const std::size_t useful = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), expected - from));
        if (useful > 0 && !target.Write(block.data(), useful)) return RequestResult::FileFailed;
        from += useful;
        m_nDone += useful;
        m_progress.m_nDownloadDone = m_nDone;
        NotifyProgress(false);
        // Stops as soon as the expected size is reached, even if the range was larger or the
        // server has more to send.
        if (from >= expected) break;
      }
    } else if (*status == 416) {
      // A 416 writes nothing: the progress shows the file's current length, and the request counts
      // toward the no-data limit.
      m_progress.m_nDownloadDone = from;
      NotifyProgress(true);
    }
    session->CloseRequest();
    WRITE_LOG(kDownloadTag, "end.");
    return RequestResult::Done;
  } catch (const std::exception& error) {
    net::LogExceptionError(kDownloadTag, __LINE__, error);
    return RequestResult::Failed;
  }
}

void InstallDownloadJob::CheckTarget(COrluneFile& target, const std::optional<JobErrorRecord>& record,
                                     const std::string& gameCode) {
  const std::string& path = target.GetFilePath();
  // A record naming this game's download or install means the earlier job failed, so the partial
  // file may be damaged and is deleted to start afresh.
  if (record) {
    WRITE_LOG(kActionTag, "Error file by detection.");
    WRITE_LOG_TEXT(kActionTag, record->action);
    if ((record->action == "Install" || record->action == "Download") && record->gameCode == gameCode) {
      WRITE_LOG(kActionTag, "Delete error file. Restart download files.");
      host::DeleteFile(path);
    }
  }
  const std::optional<host::FileTimes> times = host::GetFileTimes(path);
  if (times && host::IsDirectory(path) == false) {
    const std::uint64_t now = host::CurrentFileTime().ticks;
    const std::uint64_t created = times->creation.ticks;
    // File times are in 100 ns ticks. A file created 90,000 seconds ago exceeds 86,400 and is
    // deleted. The `now > created` check keeps the unsigned subtraction from wrapping when the
    // creation time is later than the clock.
    if (now > created && (now - created) / kTicksPerSecond >= kStalePartialSeconds) {
      WRITE_LOG(kActionTag, "Delete old file. Restart download files.(%s)", path.c_str());
      host::DeleteFile(path);
    }
  }
}

JobOutcome InstallDownloadJob::Download(COrluneFile& target, const JobContext& context) {
  // Seeds the sink with the overall counters before this file's bytes are added.
  m_progress.m_nDownloadTotal = m_nTotal;
  m_progress.m_nDownloadFileSize = target.GetTotalSize();
  m_progress.m_nDownloadDone = m_nDone;
  WRITE_LOG_TEXT(kActionTag, target.GetFilePath());
  // A file longer than the server's is not a part of it (the server's file changed): it starts
  // again rather than be kept and fail the install.
  if (target.GetCurrentSize() > target.GetTotalSize()) {
    WRITE_LOG(kActionTag, "Local file is longer than the server's. Restart download files.(%s)",
              target.GetFilePath().c_str());
    if (!target.Restart()) return JobOutcome{false, false, 0, {}, host::ErrorMessageText(host::GetLastError())};
  }
  if (const std::uint64_t present = target.GetCurrentSize(); present > 0) {
    // Bytes already on disk count as done, so a resumed file's progress starts where it stopped
    // rather than at zero.
    m_nDone += present;
    m_progress.m_nDownloadDone = m_nDone;
    NotifyProgress(true);
  }
  int requestsWithoutData = 0;
  while (target.GetCurrentSize() < target.GetTotalSize()) {
    if (context.StopRequested()) return Failure(0, false);
    const std::uint64_t before = target.GetCurrentSize();
    const RequestResult result = TargetDownload(target, context);
    // A stop ends the request early; it is the window closing, not a failure to show.
    if (context.StopRequested()) return Failure(0, false);
    if (result == RequestResult::FileFailed) {
      const std::string text = host::ErrorMessageText(host::GetLastError());
      WRITE_LOG(kActionTag, "Exception Error : %.1024s", text.c_str());
      return JobOutcome{false, false, 0, {}, text};
    }
    // Open or status failures report ERROR_RANGE_REQUEST, and a failed body read reports
    // ERROR_RANGE_BODY. Neither ends the job state, and the bytes already written stay for the
    // next run.
    if (result != RequestResult::Done) return Failure(result == RequestResult::ReadFailed ? ERROR_RANGE_BODY : ERROR_RANGE_REQUEST, false);
    // The counter only grows across consecutive requests that left the file the same length; any
    // growth resets it to 0.
    requestsWithoutData = target.GetCurrentSize() > before ? 0 : requestsWithoutData + 1;
    if (requestsWithoutData >= kMaxRequestsWithoutData) {
      WRITE_LOG(kActionTag, "No data in %d requests.(%s)", requestsWithoutData, target.GetFilePath().c_str());
      return Failure(ERROR_RANGE_REQUEST, false);
    }
  }
  return JobOutcome{true, false, 0, {}, {}};
}

JobOutcome InstallDownloadJob::Run(std::vector<std::unique_ptr<COrluneFile>> targets, const JobContext& context) {
  WRITE_LOG(kActionTag, "Download Action start.");
  m_progress.m_nStage = STATUS_STARTED;
  m_progress.m_nDownloadDone = 0;
  NotifyProgress(true);
  WRITE_LOG(kActionTag, "CWorkerImp::WORK_START");
  WRITE_LOG(kActionTag, "m_pQueue->sizeItem(%d)", static_cast<int>(targets.size()));
  // An empty list ends the job with ERROR_QUEUE_EMPTY before the stage becomes working.
  if (targets.empty()) {
    WRITE_LOG(kActionTag, "File queue is NULL(%d).", LastError());
    return Failure(ERROR_QUEUE_EMPTY, true);
  }

  m_progress.m_nStage = STATUS_WORKING;
  const std::optional<JobErrorRecord> record = JobErrorRecord::Read();
  // The configured game code is read only when a record exists, since CheckTarget compares it only
  // then.
  const std::string gameCode = record ? ConfiguredGameCode() : std::string();
  for (const std::unique_ptr<COrluneFile>& target : targets) {
    if (!target) {
      WRITE_LOG(kActionTag, "File is not..");
      // A null target stops the whole job with ERROR_QUEUE_NO_TARGET before any file is
      // downloaded.
      return JobOutcome{true, true, ERROR_QUEUE_NO_TARGET, {}, {}};
    }
    CheckTarget(*target, record, gameCode);
    if (!target->OpenResume()) {
      WRITE_LOG(kActionTag, "Error : Create file is failed(%d).", LastError());
      return Failure(ERROR_LOCAL_FILE, true);
    }
    if (!TargetSize(*target, context)) {
      WRITE_LOG(kActionTag, "Error : Target file size check.");
      target->Close();
      // A stop during sizing is reported as nothing, not as a size failure.
      if (context.StopRequested()) return Failure(0, false);
      return Failure(ERROR_NO_FILE_SIZE, true);
    }
  }
  // The record is removed only after every target passed its check, so a check failure leaves it
  // to clear the same files on the next run.
  JobErrorRecord::Delete();

  for (std::size_t index = 0; index < targets.size(); ++index) {
    WRITE_LOG(kActionTag, "(%d)m_pQueue->popItem", static_cast<int>(index));
    COrluneFile& target = *targets[index];
    JobOutcome outcome = Download(target, context);
    target.Close();
    // The first failing file ends the job and later files are not started; the failing one is
    // closed first, keeping its partial bytes.
    if (!outcome.succeeded) return outcome;
    NotifyProgress(true);
  }
  WRITE_LOG(kActionTag, "CallBackHandler::STATUS_CLOSE");
  m_progress.m_nStage = STATUS_CLOSE;
  NotifyProgress(true);
  WRITE_LOG(kActionTag, "Download Action end.");
  return JobOutcome{true, true, 0, {}, {}};
}

}  // namespace veliro
