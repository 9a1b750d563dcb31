/*
 * Fetches small bodies through HttpSession: the whole text of a configuration or list, or just the
 * first block of a file. Each public call wraps a worker in a try block, turning any exception
 * into a logged failure, and passes the caller's options through SmallTextOptions. The workers
 * open their own session, log each step under a fixed tag, and close the request once they
 * succeed; on the other paths the session's destructor closes it.
 */
#include "net/http_connection.h"

#include <array>
#include <exception>

#include "base/log.h"
#include "net/exception_log.h"
#include "net/http_session.h"
#include "net/transfer_constants.h"
#include "platform/last_error.h"

namespace veliro {
namespace {

using net::kApplicationAgent;
using net::kLoggedOpenTimeout;
using net::kPrimitiveAgent;

// Text bodies need a Content-Length header; without it, or when it cannot be parsed, the fetch
// fails before any byte is read.
bool FetchText(std::string& text, std::string_view url, const TransferOptions& options) {
  constexpr const char* kTag = "HttpConnection";
  WRITE_LOG(kTag, "Start.");
  const auto session = net::HttpSession::Open(kApplicationAgent, options);
  if (!session || !session->OpenUrl(url)) {
    WRITE_LOG(kTag, "OpenURL Error(%d).", host::GetLastError());
    return false;
  }
  // A status that cannot be queried is an empty optional, which also compares unequal to 200, so
  // it fails the same way.
  if (session->StatusCode() != 200) {
    WRITE_LOG(kTag, "QueryInfoStatusCode Error(%d).", host::GetLastError());
    return false;
  }
  WRITE_LOG(kTag, "QueryInfo");
  const auto lengthText = session->HeaderValue("Content-Length");
  const auto length = lengthText ? net::ParseContentLength(*lengthText) : std::nullopt;
  if (!length || *length == 0 || *length > kHttpConnectionMaxLength) {
    // Only the too-large case sets its own error; a missing, unreadable or zero length keeps the
    // error left by the header query.
    if (length && *length > kHttpConnectionMaxLength) host::SetLastError(host::ERROR_NOT_ENOUGH_MEMORY);
    WRITE_LOG(kTag, "dwFileSize Error(%d).", host::GetLastError());
    return false;
  }

  // Never more than the announced length: a server that sends more cannot grow the buffer.
  std::string body;
  body.reserve(*length);
  std::array<char, net::kTextBlock> block;
  while (body.size() < *length) {
    std::size_t got = 0;
    // Each read asks for a full block, or for only the remainder near the end: with a length of
    // 10000 and a block of 8192, the second read asks for 1808 bytes.
    const std::size_t wanted = std::min<std::uint64_t>(block.size(), *length - body.size());
    if (!session->Read(block.data(), wanted, got)) {
      // A body cut short is not the file the server meant; it must not pass for it.
      WRITE_LOG(kTag, "InternetReadFile Error(%d).", host::GetLastError());
      return false;
    }
    // A read that succeeds with nothing stops the loop, and body keeps the bytes that arrived up
    // to then.
    if (got == 0) break;
    body.append(block.data(), got);
  }
  // Assigning through c_str stops at the first zero byte, so any bytes after it are dropped.
  text.assign(body.c_str());  // the text ends at its first zero byte
  WRITE_LOG(kTag, "ReadData & WriteData Success.");
  session->CloseRequest();
  WRITE_LOG(kTag, "End.");
  return true;
}

// Unlike FetchText, this path opens the URL with the primitive agent and does not require a
// Content-Length.
int FetchFirstBlock(std::FILE* file, std::string_view url, const TransferOptions& options) {
  constexpr const char* kTag = "HttpConnectionReadFile";
  WRITE_LOG(kTag, "Start.");
  WRITE_LOG(kTag, "InternetOpen");
  const auto session = net::HttpSession::Open(kPrimitiveAgent, options);
  if (!session) {
    WRITE_LOG(kTag, "hSession Error(%d).", host::GetLastError());
    return -1;
  }
  WRITE_LOG(kTag, "InternetOpenUrl(timeout : %d)", kLoggedOpenTimeout);
  if (!session->OpenUrl(url)) {
    WRITE_LOG(kTag, "hConnect Error(%d).", host::GetLastError());
    return -1;
  }
  WRITE_LOG(kTag, "HttpQueryInfo");
  const auto status = session->StatusCode();
  // This is the only path that returns 0, and it closes the request first; a status that is
  // queried but is not 200 returns -1.
  if (!status) {
    WRITE_LOG(kTag, "HttpQueryInfo Error(%d).", host::GetLastError());
    session->CloseRequest();
    WRITE_LOG(kTag, "End.");
    return 0;
  }
  const std::string statusText = std::to_string(*status);
  if (*status != 200) {
    WRITE_LOG(kTag, "szStatus(%s) Error(%d)", statusText.c_str(), host::GetLastError());
    return -1;
  }
  WRITE_LOG(kTag, "szStatus(%s).", statusText.c_str());

  std::array<char, net::kBodyBlock> block;
  std::size_t got = 0;
  // Only one read is made, so the result is whatever the first block brought, at most the size of
  // the block.
  if (!session->Read(block.data(), block.size(), got)) {
    WRITE_LOG(kTag, "InternetReadFile Error(%d).", host::GetLastError());
    return -1;
  }
  if (got == 0) {
    WRITE_LOG(kTag, "dwBytes Error(%d).", host::GetLastError());
    return -1;
  }
  // A short write counts as failure; errno is turned into the last error so that the log shows the
  // cause.
  if (std::fwrite(block.data(), 1, got, file) != got) {
    host::SetLastErrorFromErrno();
    WRITE_LOG(kTag, "fwrite Error(%d).", host::GetLastError());
    return -1;
  }
  session->CloseRequest();
  WRITE_LOG(kTag, "End.");
  return static_cast<int>(got);
}

}  // namespace

// text is cleared first so that a failure inside FetchText never leaves an earlier value behind.
bool HttpConnection(std::string& text, std::string_view url, const TransferOptions& options) {
  text.clear();
  try {
    return FetchText(text, url, SmallTextOptions(options));
  } catch (const std::exception& error) {
    net::LogExceptionError("HttpConnection", __LINE__, error);
    // Cleared again because the exception may have been thrown after part of the text was
    // assigned.
    text.clear();
    return false;
  }
}

int HttpConnectionReadFile(std::FILE* file, std::string_view url, const TransferOptions& options) {
  try {
    return FetchFirstBlock(file, url, SmallTextOptions(options));
  } catch (const std::exception& error) {
    net::LogExceptionError("HttpConnectionReadFile", __LINE__, error);
    return -1;
  }
}

}  // namespace veliro
