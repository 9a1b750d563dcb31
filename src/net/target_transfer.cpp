#include "net/target_transfer.h"

#include <exception>
#include <string>

#include "base/log.h"
#include "base/notify_pacer.h"
#include "net/exception_log.h"
#include "net/http_session.h"
#include "net/transfer_constants.h"
#include "platform/files.h"
#include "platform/last_error.h"

namespace veliro {
namespace {

static_assert(sizeof(long) == 8, "sizes are logged with %ld and must not be cut");

// The file error in the words the caller's exception handler would have logged.
void LogFileError(const char* tag, int line) {
  const std::string message = host::ErrorMessageText(host::GetLastError());
  WriteLog(ProcessLog(), tag, line, "Exception Error : %s", message.c_str());
}

BOOL QueryTargetSize(COrluneFile& target, const TransferOptions& options) {
  const auto session = net::HttpSession::Open(net::kPrimitiveAgent, options);
  if (!session || !net::OpenUrlReconnecting(*session, target.GetUrl(), {})) return FALSE;
  if (session->StatusCode() != 200) return FALSE;
  const auto lengthText = session->HeaderValue("Content-Length");
  if (!lengthText) return FALSE;
  WRITE_LOG("TargetSize", "HTTP_QUERY_CONTENT_LENGTH : %s", lengthText->c_str());
  const auto length = net::ParseContentLength(*lengthText);
  if (!length) return FALSE;
  target.SetTotalSize(*length);
  return TRUE;
}

enum class PassResult { Complete, Incomplete, Failed };

// Reads the body into the target until it holds `expected` bytes or the body ends; the bytes the
// file holds afterwards, or nullopt when the file could not be written. The counters follow every
// block; the listener hears of them at a paced rate and once more at the end.
std::optional<std::uint64_t> ReceiveBody(net::HttpSession& session, COrluneFile& target, std::uint64_t expected,
                                         DownloadProgress* progress) {
  constexpr const char* kTag = "TargetDownload";
  std::uint64_t received = target.GetCurrentSize();
  if (progress) progress->SetCurrentFileSize(expected);
  NotifyPacer pacer;
  bool unreported = false;
  while (received < expected) {
    std::string_view block;
    if (!session.ReadBlock(block)) {
      WRITE_LOG(kTag, "InternetReadFile is Error (%d)", host::GetLastError());
      break;
    }
    if (block.empty()) {
      WRITE_LOG(kTag, "InternetReadFile is GetBytes(0)");
      break;
    }
    if (!target.Write(block.data(), block.size())) return std::nullopt;
    received += block.size();
    if (progress) {
      progress->BlockReceived(received, block.size());
      unreported = !pacer.Due();
      if (!unreported) progress->Notify();
    }
  }
  if (progress && unreported) progress->Notify();
  return received;
}

PassResult DownloadPass(COrluneFile& target, int pass, DownloadProgress* progress, const TransferOptions& options) {
  constexpr const char* kTag = "TargetDownload";
  const std::uint64_t expected = target.GetTotalSize();
  std::uint64_t received = 0;

  // A failed file operation ends the download: the disk will not get better by trying again.
  const auto fileFailed = [&target](int line) {
    LogFileError(kTag, line);
    target.Close();
    return PassResult::Failed;
  };

  const auto session = net::HttpSession::Open(net::kPrimitiveAgent, options);
  if (!session) return PassResult::Failed;
  // Only the first pass may continue what an earlier run left; later passes start afresh.
  if (pass > 0) host::DeleteFile(target.GetFilePath());
  if (!target.OpenResume()) return fileFailed(__LINE__);
  const std::uint64_t offset = target.GetCurrentSize();
  const std::vector<std::string> range{"Range:bytes=" + std::to_string(offset) + "-"};
  if (!net::OpenUrlReconnecting(*session, target.GetUrl(), range)) {
    target.Close();
    return PassResult::Failed;
  }

  const auto status = session->StatusCode();
  if (!status) {
    WRITE_LOG(kTag, "Error : %d", host::GetLastError());
  } else {
    WRITE_LOG(kTag, "HTTP_QUERY_STATUS_CODE : %s", std::to_string(*status).c_str());
    if ((*status == 200 || *status == 206) && expected != 0) {
      // A 200 to a continuation is the whole file: it replaces what is on disk rather than follow
      // it. A 206 is appended only when it starts where the file ends.
      if (*status == 200 && offset > 0 && !target.Restart()) return fileFailed(__LINE__);
      const bool continuesFile =
          *status == 200 || net::ParseContentRangeStart(session->HeaderValue("Content-Range").value_or("")) == offset;
      if (continuesFile) {
        const auto bytes = ReceiveBody(*session, target, expected, progress);
        if (!bytes) return fileFailed(__LINE__);
        received = *bytes;
      }
    } else if (*status == 416 && progress) {
      progress->Notify();
    }
  }

  const bool complete = received == expected && target.GetCurrentSize() == expected;
  target.Close();
  session->CloseRequest();
  if (complete) return PassResult::Complete;
  if (pass == kDownloadPasses - 1) {
    WRITE_LOG(kTag, "nReTryCount (%d).", pass);
  } else {
    WRITE_LOG(kTag, "dwFileSize(%ld) == dwTotalSize(%ld)", static_cast<long>(expected),
             static_cast<long>(received));
  }
  return PassResult::Incomplete;
}

}  // namespace

BOOL TargetSize(COrluneFile& target, const TransferOptions& options) {
  try {
    return QueryTargetSize(target, options);
  } catch (const std::exception& error) {
    net::LogExceptionError("TargetSize", __LINE__, error);
    return FALSE;
  }
}

BOOL TargetDownload(COrluneFile& target, DownloadProgress* progress, const TransferOptions& options) {
  try {
    for (int pass = 0; pass < kDownloadPasses; ++pass) {
      // A later pass starts from an empty file: a stopped job keeps what it has for the next run.
      if (pass > 0 && options.stop.stop_requested()) return FALSE;
      switch (DownloadPass(target, pass, progress, options)) {
        case PassResult::Complete: return TRUE;
        case PassResult::Failed: return FALSE;
        case PassResult::Incomplete: break;
      }
    }
    return FALSE;
  } catch (const std::exception& error) {
    target.Close();
    net::LogExceptionError("TargetDownload", __LINE__, error);
    return FALSE;
  }
}

}  // namespace veliro
