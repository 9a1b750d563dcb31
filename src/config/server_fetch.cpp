/*
 * Wraps the HTTP helpers for the configuration. One returns a whole body as text; the other writes
 * the first block of a body to a local file, after mapping its Windows path to a host path.
 */
#include "config/server_fetch.h"

#include <cstdio>

#include "net/http_connection.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/paths.h"

namespace veliro {

std::optional<std::string> FetchServerText(std::string_view url) {
  std::string text;
  if (!HttpConnection(text, url)) return std::nullopt;
  return text;
}

bool FetchFirstBlockToFile(std::string_view url, std::string_view localPath) {
  const std::optional<std::filesystem::path> hostPath = host::ToHostPath(localPath);
  if (!hostPath) return false;
  std::FILE* file = std::fopen(hostPath->c_str(), "ab");
  if (file == nullptr) {
    host::SetLastErrorFromErrno();
    return false;
  }
  const int written = HttpConnectionReadFile(file, url);
  const bool closed = std::fclose(file) == 0;
  // A failed download or a failed close deletes the whole file, including anything it held before
  // the append.
  if (written < 0 || !closed) {
    host::DeleteFile(localPath);
    return false;
  }
  return true;
}

}  // namespace veliro
