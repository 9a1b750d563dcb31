#pragma once
// The small downloader of the launcher's self-update: one URL into one local file, whole or not
// at all.

#include <array>
#include <cstdint>
#include <string_view>

#include "net/or_internet.h"
#include "net/transfer_constants.h"
#include "base/transfer_options.h"
#include "platform/files.h"
#include "platform/win_types.h"

namespace veliro {

class CHttpManager {
 public:
  explicit CHttpManager(const TransferOptions& options = {}) : m_internet(options) {}
  CHttpManager(const CHttpManager&) = delete;
  CHttpManager& operator=(const CHttpManager&) = delete;
  virtual ~CHttpManager() = default;

  // Opens `url` with a fresh session sending `agent`; TRUE for status 200 with a Content-Length,
  // which is kept for Download.
  BOOL Request(std::string_view url, std::string_view agent);
  // Writes the body of `url` to `localPath` (created or truncated). On failure no file is left
  // behind: a missing answer creates none, a failed transfer deletes what it wrote.
  BOOL Download(std::string_view url, std::string_view localPath);

 private:
  BOOL ReceiveInto(host::File& file);

  COrInternet m_internet;
  host::File m_file;
  std::array<char, net::kBodyBlock> m_buffer{};
  std::uint64_t m_nContentLength = 0;
};

}  // namespace veliro
