#pragma once
// An HTTP/1.1 server on 127.0.0.1 whose replies are scripted per path, for tests that need a server
// to misbehave on purpose: wrong or missing lengths, dropped or stalled bodies, ignored ranges,
// any status. It records every request it receives, headers included.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace veliro::test {

struct ScriptedReply {
  enum class Length {
    Exact,     // Content-Length is the size of what is sent
    Absent,    // no Content-Length; the body ends when the connection closes
    Declared,  // Content-Length is `declaredLength`, whatever is sent (a lying server)
  };

  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // sent after the status line
  Length length = Length::Exact;
  std::uint64_t declaredLength = 0;
  // Answers a "Range: bytes=a-" or "bytes=a-b" request with 206 and that slice, or 416 when `a` is
  // past the end. Without it a Range header is ignored and the whole body is sent.
  bool honourRange = false;
  // Body bytes sent before the connection is dropped.
  std::optional<std::size_t> cutAfter;
  // Waits before the status line is sent.
  std::chrono::milliseconds delay{0};
  // Waits at the cut (or, without a cut, before the body) with the connection open and silent.
  std::chrono::milliseconds stall{0};
  // A slow body: sent `trickleBytes` at a time with a pause of `trickleInterval` before each
  // piece (one byte at a time holds a client for minutes while staying above any low-speed limit).
  std::size_t trickleBytes = 0;
  std::chrono::milliseconds trickleInterval{0};
  // Closes the connection after reading the request, without answering.
  bool dropBeforeReply = false;

  static ScriptedReply Ok(std::string body);
  static ScriptedReply Status(int status, std::string body = {});
};

struct ReceivedRequest {
  std::string method;
  std::string target;  // as sent: path and query, percent-encoding kept
  std::string path;    // target without its query
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;  // as long as its Content-Length says

  // The value of the first header of that name (compared without regard to case).
  std::optional<std::string> Header(std::string_view name) const;
};

class HttpFaultServer {
 public:
  // Starts listening on an ephemeral port of 127.0.0.1; throws when it cannot.
  HttpFaultServer();
  HttpFaultServer(const HttpFaultServer&) = delete;
  HttpFaultServer& operator=(const HttpFaultServer&) = delete;
  ~HttpFaultServer();

  std::uint16_t port() const noexcept { return port_; }
  // "http://127.0.0.1:<port>" followed by `path`.
  std::string Url(std::string_view path) const;

  // Replies for requests of `path` (the target without its query), given in turn; the last one is
  // repeated. A path without a script gets 404.
  void Script(const std::string& path, std::vector<ScriptedReply> replies);
  void Script(const std::string& path, ScriptedReply reply);

  std::vector<ReceivedRequest> Requests() const;
  std::vector<ReceivedRequest> RequestsFor(std::string_view path) const;

 private:
  struct PathScript {
    std::vector<ScriptedReply> replies;
    std::size_t served = 0;
  };

  void AcceptLoop();
  void Serve(int client);
  ScriptedReply NextReply(const std::string& path);
  bool Wait(std::chrono::milliseconds duration) const;  // false when the server stops meanwhile
  // Sends `body` whole, or trickled as the reply says; false when sending fails.
  bool SendBody(int client, std::string_view body, const ScriptedReply& reply) const;

  int listener_ = -1;
  int wakePipe_[2] = {-1, -1};
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;

  mutable std::mutex mutex_;
  std::map<std::string, PathScript> scripts_;
  std::vector<ReceivedRequest> requests_;
  std::vector<int> clients_;
  std::vector<std::thread> workers_;
};

}  // namespace veliro::test
