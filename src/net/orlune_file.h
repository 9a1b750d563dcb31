#pragma once
// A download target: a local file that is continued where an earlier attempt left it, the URL it
// comes from and the size the server announced. Received bytes only ever go to the end of the
// file, so a partial file can grow but never be overwritten in the middle.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/win_types.h"

namespace veliro {

class COrluneFile {
 public:
  COrluneFile() = default;
  COrluneFile(const COrluneFile&) = delete;
  COrluneFile& operator=(const COrluneFile&) = delete;
  virtual ~COrluneFile() = default;

  // The local path (a Windows path).
  virtual void SetFilePath(std::string_view path) { m_strFilePath = path; }
  const std::string& GetFilePath() const noexcept { return m_strFilePath; }
  void SetUrl(std::string_view url) { m_strUrl = url; }
  const std::string& GetUrl() const noexcept { return m_strUrl; }
  void SetTotalSize(std::uint64_t size) noexcept { m_nTotalSize = size; }
  std::uint64_t GetTotalSize() const noexcept { return m_nTotalSize; }

  // Creates the local file, or opens the existing one and moves to its end. The file is held
  // exclusively while open: a second target on the same path fails with ERROR_SHARING_VIOLATION.
  BOOL OpenResume();
  bool IsOpen() const noexcept { return m_file.IsOpen(); }
  // Size of the open file (0 when it is not open).
  std::uint64_t GetCurrentSize() const;
  // Appends a block at the end of the open file; FALSE with the last error set on failure.
  BOOL Write(const void* data, std::size_t size);
  // Empties the open file, for a server that sends the whole file where a continuation was asked.
  BOOL Restart();
  void Close() noexcept { m_file.Close(); }

 private:
  host::File m_file;
  std::string m_strFilePath;
  std::string m_strUrl;
  std::uint64_t m_nTotalSize = 0;
};

}  // namespace veliro
