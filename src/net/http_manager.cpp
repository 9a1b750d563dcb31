#include "net/http_manager.h"

#include <algorithm>

namespace veliro {

BOOL CHttpManager::Request(std::string_view url, std::string_view agent) {
  m_internet.Close();
  if (!m_internet.Open(agent) || !m_internet.OpenUrl(url, {})) return FALSE;
  DWORD status = 0;
  if (!m_internet.QueryStatusCode(status) || status != 200) return FALSE;
  return m_internet.QueryContentLength(m_nContentLength);
}

BOOL CHttpManager::Download(std::string_view url, std::string_view localPath) {
  if (!Request(url, net::kDownloaderAgent)) return FALSE;
  // The body goes beside the file and replaces it only once all of it arrived: a failed or
  // stopped download leaves the old file as it was and nothing half-written under its name.
  auto file = host::FileReplacement::Begin(localPath);
  const BOOL result = file && ReceiveInto(*file) && file->Commit();
  m_internet.Close();
  return result;
}

BOOL CHttpManager::ReceiveInto(host::FileReplacement& file) {
  std::uint64_t total = 0;
  while (total < m_nContentLength) {
    DWORD got = 0;
    const auto wanted = static_cast<DWORD>(std::min<std::uint64_t>(m_buffer.size(), m_nContentLength - total));
    // A read that brings nothing before the announced length would otherwise repeat for ever.
    if (!m_internet.Read(m_buffer.data(), wanted, got) || got == 0) return FALSE;
    if (!file.Write(m_buffer.data(), got)) return FALSE;
    total += got;
  }
  return TRUE;
}

}  // namespace veliro
