#pragma once
// What the network suites share: the captured log, short transfer limits,
// bodies and addresses for the servers.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "base/transfer_options.h"
#include "platform/text.h"
#include "support/captured_log.h"
#include "support/http_fault_server.h"
#include "support/temp_folder.h"

namespace veliro::test {

// Limits short enough that a stalled server costs a test about a second.
inline TransferOptions FastOptions() {
  TransferOptions options;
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
