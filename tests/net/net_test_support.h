#pragma once
// What the network suites share: a log captured into a temporary file, short transfer limits,
// bodies and addresses for the servers.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "app/log.h"
#include "net/transfer_options.h"
#include "platform/text.h"
#include "support/http_fault_server.h"
#include "support/temp_folder.h"

namespace veliro::test {

// Points the launcher's log at a temporary file for the life of the object.
class CapturedLog {
 public:
  CapturedLog() : file_(LogFile::Create((folder_.path() / "test.log").string())) { g_pLogFile = file_.get(); }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;
  ~CapturedLog() { g_pLogFile = nullptr; }

  // The log's text, UTF-8, records separated by CR LF.
  std::string Text() const {
    std::string bytes = ReadHostFile(folder_.path() / "test.log");
    if (bytes.starts_with(host::kUtf16LeBom)) bytes.erase(0, host::kUtf16LeBom.size());
    return host::Utf16ToUtf8Lossy(host::Utf16LeBytesToString(bytes));
  }
  bool Contains(std::string_view text) const { return Text().find(text) != std::string::npos; }
  std::size_t Count(std::string_view text) const {
    const std::string all = Text();
    std::size_t count = 0;
    for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size())) ++count;
    return count;
  }

 private:
  TempFolder folder_;
  std::unique_ptr<LogFile> file_;
};

// Limits short enough that a stalled server costs a test about a second.
inline net::TransferOptions FastOptions() {
  net::TransferOptions options;
  options.connectTimeout = std::chrono::seconds(2);
  options.lowSpeedTime = std::chrono::seconds(1);
  return options;
}

// A URL on loopback where nothing listens: the port of a server that has just stopped.
inline std::string RefusedUrl() {
  HttpFaultServer closed;
  return closed.Url("/refused");
}

// A body whose bytes all differ from their neighbours, so that a misplaced block shows.
inline std::string PatternBody(std::size_t size) {
  std::string body(size, '\0');
  for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return body;
}

}  // namespace veliro::test
