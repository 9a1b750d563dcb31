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
  // Writes the body of `url` to `localPath`, replacing a file there only once the whole body
  // arrived. On failure, or when the options' stop request ends the transfer, the file at
  // `localPath` is left as it was (or absent) and no partial file remains.
  BOOL Download(std::string_view url, std::string_view localPath);

 private:
  BOOL ReceiveInto(host::FileReplacement& file);

  COrInternet m_internet;
  std::array<char, net::kBodyBlock> m_buffer{};
  std::uint64_t m_nContentLength = 0;
};

}  // namespace veliro
