/*
 * Puts net::HttpSession behind BOOL calls that keep their own last error. Each call checks that
 * Open has made a session, forwards to it, and on failure copies the host's last error into
 * m_dwLastError through Fail. OpenUrl must come before the status, length and read calls, which
 * act on that session's current request.
 */
#include "net/or_internet.h"

#include <string>
#include <vector>

#include "platform/last_error.h"

namespace veliro {

COrInternet::~COrInternet() { Close(); }

// Taking the error here keeps it readable through GetLastError after later host calls overwrite
// the host's own value.
BOOL COrInternet::Fail() {
  m_dwLastError = host::GetLastError();
  return FALSE;
}

bool COrInternet::HasSession() {
  if (!m_session) host::SetLastError(host::ERROR_INVALID_HANDLE);
  return m_session != nullptr;
}

BOOL COrInternet::Open(std::string_view agent) {
  m_session.reset();
  m_session = net::HttpSession::Open(agent, m_options);
  return m_session ? TRUE : Fail();
}

void COrInternet::Close() {
  if (m_session) m_session->CloseRequest();
  m_session.reset();
}

BOOL COrInternet::OpenUrl(std::string_view url, std::string_view headers) {
  if (!HasSession()) return Fail();
  std::vector<std::string> lines;
  // Splits on CR LF and drops empty lines: "A\r\n\r\nB\r\n" gives {"A", "B"}. A last line with no
  // CR LF after it is kept whole.
  while (!headers.empty()) {
    const auto end = headers.find("\r\n");
    if (const auto line = headers.substr(0, end); !line.empty()) lines.emplace_back(line);
    headers = end == std::string_view::npos ? std::string_view{} : headers.substr(end + 2);
  }
  return m_session->OpenUrl(url, lines) ? TRUE : Fail();
}

BOOL COrInternet::QueryStatusCode(DWORD& status) {
  if (!HasSession()) return Fail();
  const auto code = m_session->StatusCode();
  if (!code) return Fail();
  status = static_cast<DWORD>(*code);
  return TRUE;
}

BOOL COrInternet::QueryContentLength(std::uint64_t& length) {
  if (!HasSession()) return Fail();
  const auto text = m_session->HeaderValue("Content-Length");
  if (!text) return Fail();
  const auto value = net::ParseContentLength(*text);
  // ERROR_INVALID_DATA is set first, so Fail records it for a header that is present but not a
  // decimal length.
  if (!value) {
    host::SetLastError(host::ERROR_INVALID_DATA);
    return Fail();
  }
  length = *value;
  return TRUE;
}

BOOL COrInternet::Read(void* buffer, DWORD bytesToRead, DWORD& bytesRead) {
  bytesRead = 0;
  if (!HasSession()) return Fail();
  std::size_t count = 0;
  if (!m_session->Read(buffer, bytesToRead, count)) return Fail();
  bytesRead = static_cast<DWORD>(count);
  return TRUE;
}

}  // namespace veliro
