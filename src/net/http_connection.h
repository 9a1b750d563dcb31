#pragma once
// Fetching small bodies: the launcher configuration, the client download list, the first block of
// a file. Each call opens and closes its own session and logs every step.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/transfer_options.h"

namespace veliro {

// The largest body HttpConnection accepts. Its bodies are configurations and lists of a few
// kilobytes; a server announcing more is faulty or hostile, and each accepted byte is held in
// memory several times over on its way to disk.
inline constexpr std::uint64_t kHttpConnectionMaxLength = 1024 * 1024;

// Fetches the whole body of `url` (status 200 and a Content-Length from 1 to
// kHttpConnectionMaxLength required), within the deadline of SmallTextOptions(options). The body
// is text: `text` receives it up to its first zero byte. False when anything failed; `text` is
// then left empty.
bool HttpConnection(std::string& text, std::string_view url, const TransferOptions& options = {});

// Writes the first block of the body of `url` (at most 8192 bytes) to `file`, within the deadline
// of SmallTextOptions(options). Returns the number of bytes written, 0 when the status could not be
// queried, -1 on failure.
int HttpConnectionReadFile(std::FILE* file, std::string_view url, const TransferOptions& options = {});

}  // namespace veliro
