#include "net/orlune_file.h"

#include <sys/file.h>

#include "platform/last_error.h"

namespace veliro {

BOOL COrluneFile::OpenResume() {
  m_file.Close();
  auto file = host::File::Open(m_strFilePath, host::File::Mode::AppendAlways);
  if (!file) return FALSE;
  // The file is opened unshared: two downloads of one file would interleave their blocks.
  if (::flock(file->Descriptor(), LOCK_EX | LOCK_NB) != 0) {
    host::SetLastError(host::ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  m_file = std::move(*file);
  return TRUE;
}

std::uint64_t COrluneFile::GetCurrentSize() const {
  if (!m_file.IsOpen()) return 0;
  return m_file.Size().value_or(0);
}

BOOL COrluneFile::Write(const void* data, std::size_t size) {
  if (!m_file.IsOpen()) {
    host::SetLastError(host::ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Opened for appending: the kernel puts every block at the end, with no seek of ours.
  return m_file.Write(data, size) ? TRUE : FALSE;
}

BOOL COrluneFile::Restart() {
  if (!m_file.IsOpen()) {
    host::SetLastError(host::ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return m_file.Truncate(0) ? TRUE : FALSE;
}

}  // namespace veliro
