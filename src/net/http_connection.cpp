#include "net/http_connection.h"

#include <array>
#include <exception>

#include "app/log.h"
#include "net/exception_log.h"
#include "net/http_session.h"
#include "net/transfer_constants.h"
#include "platform/last_error.h"

namespace veliro {
namespace {

using net::kApplicationAgent;
using net::kLoggedOpenTimeout;
using net::kPrimitiveAgent;

bool FetchText(std::string& text, std::string_view url, const net::TransferOptions& options) {
  constexpr const char* kTag = "HttpConnection";
  WriteLog(g_pLogFile, kTag, __LINE__, "Start.");
  const auto session = net::HttpSession::Open(kApplicationAgent, options);
  if (!session || !session->OpenUrl(url)) {
    WriteLog(g_pLogFile, kTag, __LINE__, "OpenURL Error(%d).", host::GetLastError());
    return false;
  }
  if (session->StatusCode() != 200) {
    WriteLog(g_pLogFile, kTag, __LINE__, "QueryInfoStatusCode Error(%d).", host::GetLastError());
    return false;
  }
  WriteLog(g_pLogFile, kTag, __LINE__, "QueryInfo");
  const auto lengthText = session->HeaderValue("Content-Length");
  const auto length = lengthText ? net::ParseContentLength(*lengthText) : std::nullopt;
  if (!length || *length == 0 || *length > kHttpConnectionMaxLength) {
    if (length && *length > kHttpConnectionMaxLength) host::SetLastError(host::ERROR_NOT_ENOUGH_MEMORY);
    WriteLog(g_pLogFile, kTag, __LINE__, "dwFileSize Error(%d).", host::GetLastError());
    return false;
  }

  // Never more than the announced length: a server that sends more cannot grow the buffer.
  std::string body;
  body.reserve(*length);
  std::array<char, net::kTextBlock> block;
  while (body.size() < *length) {
    std::size_t got = 0;
    const std::size_t wanted = std::min<std::uint64_t>(block.size(), *length - body.size());
    if (!session->Read(block.data(), wanted, got)) {
      // A body cut short is not the file the server meant; it must not pass for it.
      WriteLog(g_pLogFile, kTag, __LINE__, "InternetReadFile Error(%d).", host::GetLastError());
      return false;
    }
    if (got == 0) break;
    body.append(block.data(), got);
  }
  text.assign(body.c_str());  // the text ends at its first zero byte
  WriteLog(g_pLogFile, kTag, __LINE__, "ReadData & WriteData Success.");
  session->CloseRequest();
  WriteLog(g_pLogFile, kTag, __LINE__, "End.");
  return true;
}

int FetchFirstBlock(std::FILE* file, std::string_view url, const net::TransferOptions& options) {
  constexpr const char* kTag = "HttpConnectionReadFile";
  WriteLog(g_pLogFile, kTag, __LINE__, "Start.");
  WriteLog(g_pLogFile, kTag, __LINE__, "InternetOpen");
  const auto session = net::HttpSession::Open(kPrimitiveAgent, options);
  if (!session) {
    WriteLog(g_pLogFile, kTag, __LINE__, "hSession Error(%d).", host::GetLastError());
    return -1;
  }
  WriteLog(g_pLogFile, kTag, __LINE__, "InternetOpenUrl(timeout : %d)", kLoggedOpenTimeout);
  if (!session->OpenUrl(url)) {
    WriteLog(g_pLogFile, kTag, __LINE__, "hConnect Error(%d).", host::GetLastError());
    return -1;
  }
  WriteLog(g_pLogFile, kTag, __LINE__, "HttpQueryInfo");
  const auto status = session->StatusCode();
  if (!status) {
    WriteLog(g_pLogFile, kTag, __LINE__, "HttpQueryInfo Error(%d).", host::GetLastError());
    session->CloseRequest();
    WriteLog(g_pLogFile, kTag, __LINE__, "End.");
    return 0;
  }
  const std::string statusText = std::to_string(*status);
  if (*status != 200) {
    WriteLog(g_pLogFile, kTag, __LINE__, "szStatus(%s) Error(%d)", statusText.c_str(), host::GetLastError());
    return -1;
  }
  WriteLog(g_pLogFile, kTag, __LINE__, "szStatus(%s).", statusText.c_str());

  std::array<char, net::kBodyBlock> block;
  std::size_t got = 0;
  if (!session->Read(block.data(), block.size(), got)) {
    WriteLog(g_pLogFile, kTag, __LINE__, "InternetReadFile Error(%d).", host::GetLastError());
    return -1;
  }
  if (got == 0) {
    WriteLog(g_pLogFile, kTag, __LINE__, "dwBytes Error(%d).", host::GetLastError());
    return -1;
  }
  if (std::fwrite(block.data(), 1, got, file) != got) {
    host::SetLastErrorFromErrno();
    WriteLog(g_pLogFile, kTag, __LINE__, "fwrite Error(%d).", host::GetLastError());
    return -1;
  }
  session->CloseRequest();
  WriteLog(g_pLogFile, kTag, __LINE__, "End.");
  return static_cast<int>(got);
}

}  // namespace

bool HttpConnection(std::string& text, std::string_view url, const net::TransferOptions& options) {
  text.clear();
  try {
    return FetchText(text, url, options);
  } catch (const std::exception& error) {
    net::LogExceptionError("HttpConnection", __LINE__, error);
    text.clear();
    return false;
  }
}

int HttpConnectionReadFile(std::FILE* file, std::string_view url, const net::TransferOptions& options) {
  try {
    return FetchFirstBlock(file, url, options);
  } catch (const std::exception& error) {
    net::LogExceptionError("HttpConnectionReadFile", __LINE__, error);
    return -1;
  }
}

}  // namespace veliro
