/*
 * Asks the server for a file's Content-Length so that disk space can be checked before the
 * download. QuerySize opens a session, reconnects when the first open fails, requires status 200
 * and reads the length header. Each failure stores its own HTTP_SIZE_ code in errorCode. The
 * public wrapper catches exceptions and logs them under the same tag.
 */
#include "net/http_file_size.h"

#include <exception>
#include <string>

#include "base/log.h"
#include "net/exception_log.h"
#include "net/http_session.h"
#include "net/transfer_constants.h"
#include "platform/last_error.h"

namespace veliro {
namespace {

constexpr const char* kTag = "HttpGetFileSize";

// size is written only on the success path, so every earlier return leaves the caller's value
// untouched.
BOOL QuerySize(std::string_view url, std::uint64_t& size, DWORD& errorCode, const TransferOptions& options) {
  WRITE_LOG(kTag, "start.");
  WRITE_LOG(kTag, "InternetOpen");
  const auto session = net::HttpSession::Open(net::kPrimitiveAgent, options);
  if (!session) {
    WRITE_LOG(kTag, "hSession Error(%d).", host::GetLastError());
    errorCode = HTTP_SIZE_NO_SESSION;
    return FALSE;
  }
  WRITE_LOG(kTag, "InternetOpenUrl(timeout : %d)", net::kLoggedOpenTimeout);
  // OpenUrlReconnecting tries once and then reopens the session for up to kReconnectionAttempts
  // more tries, stopping early when a stop is requested; the callback logs each retry with its
  // attempt number and the last error.
  const bool opened = net::OpenUrlReconnecting(*session, url, {}, [](int attempt) {
    WRITE_LOG(kTag, "ReConnection(iCount : %d, GetLastError : %d)", attempt,
             host::GetLastError());
  });
  if (!opened) {
    WRITE_LOG(kTag, "hConnect Error(%d).", host::GetLastError());
    errorCode = HTTP_SIZE_NOT_OPENED;
    return FALSE;
  }
  WRITE_LOG(kTag, "HttpQueryInfo : HTTP_QUERY_STATUS_CODE");
  const auto status = session->StatusCode();
  // An empty optional means the answer never completed, which is kept apart from a completed
  // answer with a status other than 200.
  if (!status) {
    WRITE_LOG(kTag, "HttpQueryInfo Error(%d).", host::GetLastError());
    errorCode = HTTP_SIZE_NO_STATUS;
    return FALSE;
  }
  if (*status != 200) {
    WRITE_LOG(kTag, "szStatus(%s) Error(%d).", std::to_string(*status).c_str(),
             host::GetLastError());
    errorCode = HTTP_SIZE_BAD_STATUS;
    return FALSE;
  }
  WRITE_LOG(kTag, "HttpQueryInfo : HTTP_QUERY_CONTENT_LENGTH");
  // A missing header becomes "", which ParseContentLength rejects, so the length then counts as 0
  // just as an unreadable value would.
  const std::string lengthText = session->HeaderValue("Content-Length").value_or("");
  WRITE_LOG(kTag, "HTTP_QUERY_CONTENT_LENGTH : %s", lengthText.c_str());
  // No (or no readable) length counts as 0, as the disk-space estimate expects.
  size = net::ParseContentLength(lengthText).value_or(0);
  session->CloseRequest();
  WRITE_LOG(kTag, "end.");
  return TRUE;
}

}  // namespace

// When an exception is caught, FALSE is returned without setting errorCode, so errorCode keeps
// whatever it held before or whatever QuerySize stored before throwing.
BOOL HttpGetFileSize(std::string_view url, std::uint64_t& size, DWORD& errorCode, const TransferOptions& options) {
  try {
    return QuerySize(url, size, errorCode, options);
  } catch (const std::exception& error) {
    net::LogExceptionError(kTag, __LINE__, error);
    return FALSE;
  }
}

}  // namespace veliro
