#pragma once
// A blocking HTTP session over one libcurl easy handle, shaped like the internet library the
// launcher was written for: open a URL, ask for its status and length, then pull the body in
// blocks of the caller's size. At most kHeldBodyBytes of the body are held at a time; the transfer
// waits (paused) until the caller takes them, so memory stays flat for a file of any size.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/curl_handles.h"
#include "base/transfer_options.h"
#include "platform/win_types.h"

namespace veliro::net {

// Attempts to open a URL after the first one failed, for the primitives that reconnect.
inline constexpr int kReconnectionAttempts = 20;
// libcurl's receive buffer: large reads keep the system calls per gigabyte few.
inline constexpr long kReceiveBufferBytes = 256 * 1024;
// Body bytes held for the reader before the transfer pauses.
inline constexpr std::size_t kHeldBodyBytes = 1024 * 1024;

class HttpSession {
 public:
  // Opens a session that sends `agent` as its user agent; nullptr (last error set) on failure.
  static std::unique_ptr<HttpSession> Open(std::string_view agent, const TransferOptions& options = {});

  HttpSession(const HttpSession&) = delete;
  HttpSession& operator=(const HttpSession&) = delete;
  ~HttpSession();

  // Closes the current request and the connection handle and opens fresh ones, as reconnecting
  // after a failed open does. False (last error set) when no new handle can be made.
  bool Reopen();

  // Sends a GET for `url` (canonicalized first) with extra request lines such as "Range:bytes=5-".
  // Every request asks caches on the way not to answer from a stored copy.
  // Succeeds once the connection (with its TLS handshake and certificate check) is up and the
  // request goes out; a server that then sends no valid answer makes the status query fail. On failure the last error is set and no request
  // is open. An open request is closed first.
  bool OpenUrl(std::string_view url, const std::vector<std::string>& headers = {});
  bool HasRequest() const noexcept { return requestOpen_; }
  // The job that owns the session asked to stop: every wait ends within one poll interval.
  bool StopRequested() const noexcept { return options_.stop.stop_requested(); }
  void CloseRequest() noexcept;

  // The status code of the final answer (redirects are followed); nullopt with the last error set
  // when the server sent no valid answer.
  std::optional<long> StatusCode();
  // The text of the answer's header of that name; nullopt (last error set) when it is absent or
  // there is no answer.
  std::optional<std::string> HeaderValue(std::string_view name);

  // Reads up to `size` bytes of the body; waits until `size` bytes or the end of the body have
  // arrived. `bytesRead` 0 with true means the body is complete; false (last error set) means the
  // transfer failed: dropped, stalled, or shorter than its Content-Length.
  bool Read(void* buffer, std::size_t size, std::size_t& bytesRead);
  // Waits for body bytes and hands over all that have arrived, where they lie: no copy. `block`
  // stays valid until the next call on the session. An empty block with true means the body is
  // complete; false as Read.
  bool ReadBlock(std::string_view& block);

 private:
  HttpSession(std::string agent, const TransferOptions& options);
  bool MakeHandles();
  bool ConfigureRequest(const std::string& url);
  // Runs the transfer until `done()` holds or it has ended; false when it ended first.
  bool DriveUntil(const std::function<bool()>& done);
  void CollectResult();
  // Waits for the final answer's headers; true (last error set) when there will be none.
  bool AnswerFailed();
  enum class BodyState { Held, Ended, Failed };
  // Waits until body bytes are held for the reader, the body has ended, or the transfer failed
  // (last error set).
  BodyState AwaitBody();

  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
  static int OnConnected(void* self, char* primaryIp, char* localIp, int primaryPort, int localPort);

  std::string agent_;
  TransferOptions options_;
  CurlEasy easy_;
  CurlMulti multi_;
  CurlList requestHeaders_;

  bool requestOpen_ = false;
  bool requestSent_ = false;
  bool answerComplete_ = false;  // the final answer's headers have all arrived
  bool finished_ = false;
  bool paused_ = false;
  CURLcode result_ = CURLE_OK;

  // Headers of the answer being received; replaced when a redirect or interim answer is followed.
  long answerStatus_ = 0;
  std::vector<std::pair<std::string, std::string>> answerHeaders_;

  std::string block_;  // body bytes received and not yet read
  std::size_t blockOffset_ = 0;
};

// Opens `url` on the session; when that yields no request, reopens the session and tries again,
// up to kReconnectionAttempts times, calling `beforeReconnect` with the 0-based attempt index
// first. False when every attempt failed.
bool OpenUrlReconnecting(HttpSession& session, std::string_view url, const std::vector<std::string>& headers,
                         const std::function<void(int attempt)>& beforeReconnect = {});

// Reads a Content-Length text as an unsigned 64-bit decimal; nullopt for anything else.
std::optional<std::uint64_t> ParseContentLength(std::string_view text);
// The first byte position of a "bytes a-b/total" Content-Range; nullopt for anything else.
std::optional<std::uint64_t> ParseContentRangeStart(std::string_view contentRange);

}  // namespace veliro::net
