#pragma once
// A thin holder of one internet session and its current request, for downloaders that keep a
// session between calls. Not shared between threads.

#include <cstdint>
#include <memory>
#include <string_view>

#include "net/http_session.h"
#include "base/transfer_options.h"
#include "platform/win_types.h"

namespace veliro {

class COrInternet {
 public:
  explicit COrInternet(const TransferOptions& options = {}) : m_options(options) {}
  COrInternet(const COrInternet&) = delete;
  COrInternet& operator=(const COrInternet&) = delete;
  virtual ~COrInternet();

  // Replaces an open session with a new one that sends `agent`.
  BOOL Open(std::string_view agent);
  void Close();
  // Opens `url` on the session, closing the previous request. `headers` holds request lines
  // separated by CR LF (may be empty).
  BOOL OpenUrl(std::string_view url, std::string_view headers);
  BOOL QueryStatusCode(DWORD& status);
  BOOL QueryContentLength(std::uint64_t& length);
  BOOL Read(void* buffer, DWORD bytesToRead, DWORD& bytesRead);

  DWORD GetLastError() const noexcept { return m_dwLastError; }

 private:
  bool HasSession();  // sets the last error when there is none
  BOOL Fail();

  TransferOptions m_options;
  std::unique_ptr<net::HttpSession> m_session;
  DWORD m_dwLastError = 0;
};

}  // namespace veliro
