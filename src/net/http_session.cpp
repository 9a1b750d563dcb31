#include "net/http_session.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "net/curl_error.h"
#include "net/url_canonical.h"
#include "platform/last_error.h"
#include "platform/text.h"

namespace veliro::net {
namespace {

constexpr long kMaxRedirects = 10;
constexpr std::chrono::milliseconds kPollInterval{100};

// libcurl follows every 3xx answer that names a non-empty Location, not only the usual redirect
// codes; such an answer is never the final one, or its status would be reported with the body and
// headers of the page it leads to.
bool IsFollowedRedirect(long status, const std::vector<std::pair<std::string, std::string>>& headers) {
  if (status < 300 || status > 399) return false;
  return std::any_of(headers.begin(), headers.end(), [](const auto& header) {
    return host::EqualsIgnoreCase(header.first, "Location") && !header.second.empty();
  });
}

bool IsHttpsUrl(std::string_view url) { return host::StartsWithIgnoreCase(url, "https:"); }

CurlList MakeHeaderList(const std::vector<std::string>& lines) {
  CurlList list;
  for (const auto& line : lines) {
    // Appending returns the head of the list, which is new only for the first line; on failure the
    // list is left as it was and is freed here.
    curl_slist* head = curl_slist_append(list.get(), line.c_str());
    if (head == nullptr) return nullptr;
    (void)list.release();
    list.reset(head);
  }
  return list;
}

}  // namespace

std::unique_ptr<HttpSession> HttpSession::Open(std::string_view agent, const TransferOptions& options) {
  EnsureCurlInitialised();
  std::unique_ptr<HttpSession> session(new HttpSession(std::string(agent), options));
  if (!session->MakeHandles()) return nullptr;
  return session;
}

HttpSession::HttpSession(std::string agent, const TransferOptions& options)
    : agent_(std::move(agent)), options_(options) {}

HttpSession::~HttpSession() { CloseRequest(); }

bool HttpSession::MakeHandles() {
  easy_.reset(curl_easy_init());
  multi_.reset(curl_multi_init());
  if (!easy_ || !multi_) {
    easy_.reset();
    multi_.reset();
    host::SetLastError(host::ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  return true;
}

bool HttpSession::Reopen() {
  CloseRequest();
  easy_.reset();
  multi_.reset();
  return MakeHandles();
}

void HttpSession::CloseRequest() noexcept {
  if (requestOpen_) curl_multi_remove_handle(multi_.get(), easy_.get());
  // The handle must not keep pointing at the lines freed here.
  if (easy_) curl_easy_setopt(easy_.get(), CURLOPT_HTTPHEADER, nullptr);
  requestHeaders_.reset();
  requestOpen_ = requestSent_ = answerComplete_ = finished_ = paused_ = false;
  result_ = CURLE_OK;
  answerStatus_ = 0;
  answerHeaders_.clear();
  block_.clear();
  blockOffset_ = 0;
}

bool HttpSession::ConfigureRequest(const std::string& url) {
  CURL* easy = easy_.get();
  bool ok = curl_easy_setopt(easy, CURLOPT_URL, url.c_str()) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_USERAGENT, agent_.c_str()) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
  // A redirect may lead to another host or port (content networks rely on it), but never from
  // https down to http, where the answer could be read or replaced on the way.
  ok = ok && curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, IsHttpsUrl(url) ? "https" : "http,https") == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                              static_cast<long>(options_.connectTimeout.count())) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, options_.lowSpeedBytesPerSecond) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME,
                              static_cast<long>(options_.lowSpeedTime.count())) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.totalTimeout.count())) == CURLE_OK;
  if (!options_.caBundle.empty())
    ok = ok && curl_easy_setopt(easy, CURLOPT_CAINFO, options_.caBundle.c_str()) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferBytes) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_MAX_RECV_SPEED_LARGE,
                              static_cast<curl_off_t>(options_.maxReceiveBytesPerSecond)) == CURLE_OK;
  // The proxy comes from https_proxy, http_proxy and no_proxy, which libcurl reads itself; nothing
  // here may set CURLOPT_PROXY, or players behind a proxy could not download at all.
  ok = ok && curl_easy_setopt(easy, CURLOPT_HTTPHEADER, requestHeaders_.get()) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpSession::OnHeader) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_HEADERDATA, this) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpSession::OnBody) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_WRITEDATA, this) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &HttpSession::OnConnected) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_PREREQDATA, this) == CURLE_OK;
  return ok;
}

bool HttpSession::OpenUrl(std::string_view url, const std::vector<std::string>& headers) {
  CloseRequest();
  if (!easy_) {
    host::SetLastError(host::ERROR_INVALID_HANDLE);
    return false;
  }
  const auto canonical = CanonicalizeUrl(url);
  if (!canonical) {
    host::SetLastError(host::ERROR_INTERNET_INVALID_URL);
    return false;
  }
  // The no-cache flags of the internet library keep every answer fresh; a proxy or cache on the
  // way is told the same with these request lines.
  std::vector<std::string> lines = headers;
  lines.emplace_back("Cache-Control: no-cache");
  lines.emplace_back("Pragma: no-cache");
  requestHeaders_ = MakeHeaderList(lines);
  if (!requestHeaders_) {
    host::SetLastError(host::ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  if (!ConfigureRequest(*canonical) || curl_multi_add_handle(multi_.get(), easy_.get()) != CURLM_OK) {
    requestHeaders_.reset();
    host::SetLastError(host::ERROR_INTERNET_INTERNAL_ERROR);
    return false;
  }
  requestOpen_ = true;
  DriveUntil([this] { return requestSent_ || answerComplete_; });
  if (requestSent_ || answerComplete_) return true;
  const DWORD error = LastErrorFromCurl(result_);
  CloseRequest();
  host::SetLastError(error == host::ERROR_SUCCESS ? host::ERROR_INTERNET_CANNOT_CONNECT : error);
  return false;
}

bool HttpSession::DriveUntil(const std::function<bool()>& done) {
  while (!done()) {
    if (finished_) return false;
    if (options_.stop.stop_requested()) {
      // The job that owns the transfer is ending; what arrived so far stays with the caller.
      finished_ = true;
      result_ = CURLE_ABORTED_BY_CALLBACK;
      return false;
    }
    int running = 0;
    if (curl_multi_perform(multi_.get(), &running) != CURLM_OK) {
      finished_ = true;
      result_ = CURLE_OUT_OF_MEMORY;
      return done();
    }
    CollectResult();
    if (done()) return true;
    if (finished_) return false;
    curl_multi_poll(multi_.get(), nullptr, 0, static_cast<int>(kPollInterval.count()), nullptr);
  }
  return true;
}

void HttpSession::CollectResult() {
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_.get(), &queued)) {
    if (message->msg == CURLMSG_DONE) {
      finished_ = true;
      result_ = message->data.result;
    }
  }
}

bool HttpSession::AnswerFailed() {
  if (!requestOpen_) {
    host::SetLastError(host::ERROR_INVALID_HANDLE);
    return true;
  }
  if (DriveUntil([this] { return answerComplete_; })) return false;
  const DWORD error = LastErrorFromCurl(result_);
  host::SetLastError(error == host::ERROR_SUCCESS ? host::ERROR_HTTP_INVALID_SERVER_RESPONSE : error);
  return true;
}

std::optional<long> HttpSession::StatusCode() {
  if (AnswerFailed()) return std::nullopt;
  return answerStatus_;
}

std::optional<std::string> HttpSession::HeaderValue(std::string_view name) {
  if (AnswerFailed()) return std::nullopt;
  for (const auto& [key, value] : answerHeaders_)
    if (host::EqualsIgnoreCase(key, name)) return value;
  host::SetLastError(kErrorHttpHeaderNotFound);
  return std::nullopt;
}

HttpSession::BodyState HttpSession::AwaitBody() {
  while (blockOffset_ >= block_.size()) {
    if (finished_) {
      if (result_ == CURLE_OK) return BodyState::Ended;
      host::SetLastError(LastErrorFromCurl(result_));
      return BodyState::Failed;
    }
    if (paused_) {
      // The held-back block may be delivered from inside this call.
      paused_ = false;
      curl_easy_pause(easy_.get(), CURLPAUSE_CONT);
      continue;
    }
    DriveUntil([this] { return blockOffset_ < block_.size(); });
  }
  return BodyState::Held;
}

bool HttpSession::Read(void* buffer, std::size_t size, std::size_t& bytesRead) {
  bytesRead = 0;
  if (AnswerFailed()) return false;
  auto* out = static_cast<char*>(buffer);
  while (bytesRead < size) {
    switch (AwaitBody()) {
      case BodyState::Held: break;
      case BodyState::Ended: return true;
      // Bytes that arrived before a failure are handed out first; the failure comes with the
      // next read.
      case BodyState::Failed: return bytesRead > 0;
    }
    const std::size_t count = std::min(size - bytesRead, block_.size() - blockOffset_);
    std::memcpy(out + bytesRead, block_.data() + blockOffset_, count);
    bytesRead += count;
    blockOffset_ += count;
  }
  return true;
}

bool HttpSession::ReadBlock(std::string_view& block) {
  block = {};
  if (AnswerFailed()) return false;
  switch (AwaitBody()) {
    case BodyState::Held: break;
    case BodyState::Ended: return true;
    case BodyState::Failed: return false;
  }
  block = std::string_view(block_).substr(blockOffset_);
  blockOffset_ = block_.size();
  return true;
}

std::size_t HttpSession::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
  auto& session = *static_cast<HttpSession*>(self);
  const std::size_t length = size * count;
  std::string_view line(data, length);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    // A new answer (interim, redirect or final) replaces what an earlier one said.
    session.answerHeaders_.clear();
    session.answerStatus_ = 0;
    const auto space = line.find(' ');
    if (space != std::string_view::npos) {
      const auto digits = line.substr(space + 1, 3);
      std::from_chars(digits.data(), digits.data() + digits.size(), session.answerStatus_);
    }
  } else if (line.empty()) {
    const bool followed = IsFollowedRedirect(session.answerStatus_, session.answerHeaders_);
    if (session.answerStatus_ >= 200 && !followed) session.answerComplete_ = true;
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    session.answerHeaders_.emplace_back(std::string(line.substr(0, colon)),
                                        std::string(host::TrimWhitespace(line.substr(colon + 1))));
  }
  return length;
}

std::size_t HttpSession::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
  auto& session = *static_cast<HttpSession*>(self);
  const std::size_t length = size * count;
  const std::size_t held = session.block_.size() - session.blockOffset_;
  if (held == 0) {
    // Clearing keeps the capacity: a long body reuses one buffer.
    session.block_.clear();
    session.blockOffset_ = 0;
  } else if (held + length > kHeldBodyBytes) {
    // The reader has not taken enough yet: hold the transfer rather than more data.
    session.paused_ = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  session.block_.append(data, length);
  return length;
}

int HttpSession::OnConnected(void* self, char*, char*, int, int) {
  static_cast<HttpSession*>(self)->requestSent_ = true;
  return CURL_PREREQFUNC_OK;
}

bool OpenUrlReconnecting(HttpSession& session, std::string_view url, const std::vector<std::string>& headers,
                         const std::function<void(int attempt)>& beforeReconnect) {
  if (session.OpenUrl(url, headers)) return true;
  for (int attempt = 0; attempt < kReconnectionAttempts && !session.StopRequested(); ++attempt) {
    if (beforeReconnect) beforeReconnect(attempt);
    if (session.Reopen() && session.OpenUrl(url, headers)) return true;
  }
  return false;
}

std::optional<std::uint64_t> ParseContentLength(std::string_view text) {
  text = host::TrimWhitespace(text);
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> ParseContentRangeStart(std::string_view contentRange) {
  if (!contentRange.starts_with("bytes ")) return std::nullopt;
  contentRange.remove_prefix(6);
  std::uint64_t start = 0;
  const auto [end, error] = std::from_chars(contentRange.data(), contentRange.data() + contentRange.size(), start);
  if (error != std::errc{} || end == contentRange.data() + contentRange.size() || *end != '-') return std::nullopt;
  return start;
}

}  // namespace veliro::net
