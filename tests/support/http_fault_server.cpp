/*
 * A loopback HTTP/1.1 server whose replies are scripted per path. The constructor binds a
 * system-chosen port and starts an accept thread, which waits on the listener and a wake pipe and
 * starts one worker per connection running Serve. Serve parses each request, records it, takes the
 * next scripted reply and applies its faults: delay, drop, byte ranges, wrong or missing length,
 * truncation, trickling and stalls. mutex_ guards scripts_, requests_, clients_ and workers_. The
 * destructor sets stopping_, writes to the pipe, joins the acceptor, shuts down client sockets to
 * unblock recv, then joins the workers.
 */
#include "support/http_fault_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "platform/text.h"

namespace veliro::test {
namespace {

constexpr std::string_view kHeaderEnd = "\r\n\r\n";

std::string_view ReasonOf(int status) {
  switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    // Any unlisted status gets the reason "Status".
    default: return "Status";
  }
}

bool SendAll(int socket, std::string_view data) {
  while (!data.empty()) {
    // send may write only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer into
    // a failed send instead of SIGPIPE.
    const ssize_t sent = ::send(socket, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Parses "bytes=a-" or "bytes=a-b"; nullopt for anything else (multiple ranges, suffix ranges).
std::optional<std::pair<std::uint64_t, std::optional<std::uint64_t>>> ParseRange(std::string_view value) {
  // Examples: "bytes=100-" gives (100, none), "bytes=100-199" gives (100, 199), and "bytes=-500"
  // is rejected because the dash is first.
  value = host::TrimWhitespace(value);
  if (!host::StartsWithIgnoreCase(value, "bytes=")) return std::nullopt;
  value.remove_prefix(6);
  const auto dash = value.find('-');
  if (dash == std::string_view::npos || dash == 0) return std::nullopt;
  std::uint64_t first = 0;
  const auto firstText = value.substr(0, dash);
  if (std::from_chars(firstText.data(), firstText.data() + firstText.size(), first).ec != std::errc{})
    return std::nullopt;
  const auto lastText = value.substr(dash + 1);
  if (lastText.empty()) return std::make_pair(first, std::optional<std::uint64_t>{});
  std::uint64_t last = 0;
  if (std::from_chars(lastText.data(), lastText.data() + lastText.size(), last).ec != std::errc{} ||
      last < first)
    return std::nullopt;
  return std::make_pair(first, std::optional<std::uint64_t>{last});
}

ReceivedRequest ParseRequestHead(std::string_view head) {
  ReceivedRequest request;
  // The head excludes the blank line that ends it, so the last header line runs to the end of the
  // string.
  auto lineEnd = head.find("\r\n");
  const std::string_view requestLine = head.substr(0, lineEnd);
  const auto firstSpace = requestLine.find(' ');
  const auto secondSpace = requestLine.find(' ', firstSpace + 1);
  request.method = std::string(requestLine.substr(0, firstSpace));
  if (firstSpace != std::string_view::npos)
    request.target = std::string(requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1));
  // The path drops any query string, and scripts are looked up by that path.
  request.path = request.target.substr(0, request.target.find('?'));
  while (lineEnd != std::string_view::npos) {
    const auto start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    const std::string_view line = head.substr(start, lineEnd - start);
    const auto colon = line.find(':');
    // Lines without a colon are skipped.
    if (colon == std::string_view::npos) continue;
    request.headers.emplace_back(std::string(line.substr(0, colon)),
                                 std::string(host::TrimWhitespace(line.substr(colon + 1))));
  }
  return request;
}

}  // namespace

bool HttpFaultServer::SendBody(int client, std::string_view body, const ScriptedReply& reply) const {
  // With trickling, each piece is sent after one interval. For example, 10 bytes at 4 per piece go
  // out as 4, 4 and 2, each after a wait, and a stop ends it early.
  if (reply.trickleBytes == 0) return SendAll(client, body);
  while (!body.empty()) {
    const std::size_t piece = std::min(reply.trickleBytes, body.size());
    if (!Wait(reply.trickleInterval) || !SendAll(client, body.substr(0, piece))) return false;
    body.remove_prefix(piece);
  }
  return true;
}

ScriptedReply ScriptedReply::Ok(std::string body) {
  ScriptedReply reply;
  reply.body = std::move(body);
  return reply;
}

ScriptedReply ScriptedReply::Status(int status, std::string body) {
  ScriptedReply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

std::optional<std::string> ReceivedRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (host::EqualsIgnoreCase(key, name)) return value;
  return std::nullopt;
}

HttpFaultServer::HttpFaultServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::runtime_error("fault server: socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose; getsockname below reads back the chosen port.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 64) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::pipe2(wakePipe_, O_CLOEXEC) != 0) {
    ::close(listener_);
    throw std::runtime_error("fault server: cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

HttpFaultServer::~HttpFaultServer() {
  stopping_ = true;
  [[maybe_unused]] const auto written = ::write(wakePipe_[1], "x", 1);
  acceptor_.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    for (const int client : clients_) ::shutdown(client, SHUT_RDWR);
    workers.swap(workers_);
  }
  for (auto& worker : workers) worker.join();
  ::close(listener_);
  ::close(wakePipe_[0]);
  ::close(wakePipe_[1]);
}

std::string HttpFaultServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void HttpFaultServer::Script(const std::string& path, std::vector<ScriptedReply> replies) {
  std::lock_guard lock(mutex_);
  scripts_[path] = PathScript{std::move(replies), 0};
}

void HttpFaultServer::Script(const std::string& path, ScriptedReply reply) {
  Script(path, std::vector<ScriptedReply>{std::move(reply)});
}

std::vector<ReceivedRequest> HttpFaultServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<ReceivedRequest> HttpFaultServer::RequestsFor(std::string_view path) const {
  std::vector<ReceivedRequest> matching;
  for (auto& request : Requests())
    if (request.path == path) matching.push_back(std::move(request));
  return matching;
}

ScriptedReply HttpFaultServer::NextReply(const std::string& path) {
  std::lock_guard lock(mutex_);
  const auto found = scripts_.find(path);
  // An unscripted path, or a script with no replies, gets a 404 with "not scripted".
  if (found == scripts_.end() || found->second.replies.empty())
    return ScriptedReply::Status(404, "not scripted");
  auto& script = found->second;
  // Once the list is used up, the last reply repeats: with replies {A, B}, requests get A, B, B, B
  // and so on.
  const std::size_t index = std::min(script.served, script.replies.size() - 1);
  ++script.served;
  return script.replies[index];
}

bool HttpFaultServer::Wait(std::chrono::milliseconds duration) const {
  const auto end = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < end) {
    if (stopping_) return false;
    // Sleeps in slices of at most 10 ms so a stop cuts long delays short. A zero duration returns
    // at once with !stopping_.
    std::this_thread::sleep_for(std::min(std::chrono::milliseconds(10),
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()) +
            std::chrono::milliseconds(1)));
  }
  return !stopping_;
}

void HttpFaultServer::AcceptLoop() {
  while (!stopping_) {
    pollfd watched[2] = {{listener_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    // poll has no timeout; a readable wake pipe means shutdown, and a poll error just retries.
    if (::poll(watched, 2, -1) < 0) continue;
    if (stopping_ || (watched[1].revents & POLLIN)) break;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // The client is registered under the lock so the destructor can shut it down and join its
    // worker.
    std::lock_guard lock(mutex_);
    clients_.push_back(client);
    workers_.emplace_back([this, client] { Serve(client); });
  }
}

void HttpFaultServer::Serve(int client) {
  std::string received;
  bool keepAlive = true;
  while (keepAlive && !stopping_) {
    std::size_t headEnd;
    // Reads until a complete head has arrived. Bytes past it stay in received, ready for a
    // pipelined next request.
    while ((headEnd = received.find(kHeaderEnd)) == std::string::npos) {
      char chunk[4096];
      const ssize_t got = ::recv(client, chunk, sizeof chunk, 0);
      if (got <= 0) {
        keepAlive = false;
        break;
      }
      received.append(chunk, static_cast<std::size_t>(got));
    }
    if (!keepAlive) break;
    ReceivedRequest request = ParseRequestHead(std::string_view(received).substr(0, headEnd));
    received.erase(0, headEnd + kHeaderEnd.size());
    std::size_t bodyLength = 0;
    if (const auto length = request.Header("Content-Length")) {
      // An unparsable Content-Length leaves bodyLength at 0.
      std::from_chars(length->data(), length->data() + length->size(), bodyLength);
    }
    while (received.size() < bodyLength) {
      char chunk[4096];
      const ssize_t got = ::recv(client, chunk, sizeof chunk, 0);
      if (got <= 0) break;
      received.append(chunk, static_cast<std::size_t>(got));
    }
    if (received.size() < bodyLength) break;
    request.body = received.substr(0, bodyLength);
    received.erase(0, bodyLength);
    {
      std::lock_guard lock(mutex_);
      // The request is recorded before any fault applies, so dropped or delayed requests still
      // show in Requests.
      requests_.push_back(request);
    }

    const ScriptedReply reply = NextReply(request.path);
    if (!Wait(reply.delay) || reply.dropBeforeReply) break;

    int status = reply.status;
    std::string_view body = reply.body;
    std::string extraHeaders;
    // A range applies only when the reply allows it and the header parses. Example: a 1000-byte
    // body with "bytes=900-1999" clamps the end to 999 and sends 100 bytes with Content-Range
    // "bytes 900-999/1000". A start of 1000 or more gets 416 instead.
    if (const auto rangeHeader = request.Header("Range"); reply.honourRange && rangeHeader) {
      if (const auto range = ParseRange(*rangeHeader)) {
        const std::uint64_t size = reply.body.size();
        if (range->first >= size) {
          status = 416;
          body = {};
          extraHeaders = "Content-Range: bytes */" + std::to_string(size) + "\r\n";
        } else {
          const std::uint64_t last = std::min<std::uint64_t>(range->second.value_or(size - 1), size - 1);
          status = 206;
          body = body.substr(range->first, last - range->first + 1);
          extraHeaders = "Content-Range: bytes " + std::to_string(range->first) + "-" +
                         std::to_string(last) + "/" + std::to_string(size) + "\r\n";
        }
      }
    }

    const bool cut = reply.cutAfter.has_value() && *reply.cutAfter < body.size();
    // Only an uncut reply with an exact length keeps the connection open.
    keepAlive = !cut && reply.length == ScriptedReply::Length::Exact;
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + std::string(ReasonOf(status)) + "\r\n";
    for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
    head += extraHeaders;
    if (reply.length == ScriptedReply::Length::Exact)
      head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    else if (reply.length == ScriptedReply::Length::Declared)
      head += "Content-Length: " + std::to_string(reply.declaredLength) + "\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    // HEAD keeps the Content-Length already computed from the body but sends no body.
    if (request.method == "HEAD") body = {};

    const std::string_view sent = cut ? body.substr(0, *reply.cutAfter) : body;
    if (!SendAll(client, head)) break;
    // Without a cut, the stall falls between head and body; with a cut, it comes after the partial
    // body, before the connection closes.
    if (!cut && !Wait(reply.stall)) break;
    if (!SendBody(client, sent, reply)) break;
    if (cut && !Wait(reply.stall)) break;
  }
  ::shutdown(client, SHUT_RDWR);
  // The descriptor is removed from clients_ and closed while the lock is held, so the destructor
  // never shuts down a descriptor number that has been closed and reused.
  std::lock_guard lock(mutex_);
  std::erase(clients_, client);
  ::close(client);
}

}  // namespace veliro::test
