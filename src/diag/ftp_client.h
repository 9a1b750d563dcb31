#pragma once
// Uploads one local file to an FTP server over libcurl: creates the remote folders it needs and
// resumes a partial upload that an earlier attempt left there. The crash report is its only user,
// so every failure is a plain false (or 0/-1) result: nothing is shown, logged or retried.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "diag/ftp_listing.h"
#include "net/curl_handles.h"
#include "platform/files.h"

namespace veliro {

class CFtpClient {
 public:
  // Both the connection and each reply must come within this time, and a transfer that moves no
  // byte for as long fails: a server that never answers cannot hold a crashed launcher forever.
  static constexpr std::chrono::milliseconds kDefaultTimeout{30000};
  static constexpr std::size_t kUploadChunk = 65536;

  CFtpClient();
  CFtpClient(const CFtpClient&) = delete;
  CFtpClient& operator=(const CFtpClient&) = delete;
  ~CFtpClient();

  // Disconnects first, keeps the parameters for later reconnection and logs in. `utf8Names`: names
  // and commands go out as UTF-8 (inside the launcher every text already is).
  bool Connect(std::string_view server, std::string_view user, std::string_view password,
               std::uint32_t port, bool utf8Names = true, bool passive = true);
  void Disconnect();
  bool IsConnected() const noexcept { return m_connection != nullptr; }

  // Asks an operation under way on another thread to give up at its next step.
  void Cancel() noexcept { m_stop = true; }
  void SetTimeout(std::chrono::milliseconds timeout) noexcept { m_timeout = timeout; }

  // `localPath` is a Windows path; a bare name is taken from the launcher's folder. With `resume`,
  // a shorter remote file is completed from its end and a remote file at least as long as the
  // local one is left alone (success).
  bool Upload(std::string_view localPath, std::string_view remotePath, bool resume);

  // The entries of a remote folder; false when it cannot be entered or listed.
  bool ListDirectory(std::string_view directory, FtpListing& listing);
  // 1 exists, 0 missing (or no connection), -1 empty path or failed listing. "/" always exists.
  int DirectoryExists(std::string_view directory);
  // Creates each missing folder of the path from the left. 1 exists now, 0 a creation failed,
  // -1 no connection or a path without "/".
  int CreateDirectoryTree(std::string_view directory);
  // The size of a remote file; false when there is no file (a folder is no file) of that name.
  bool GetRemoteFileSize(std::string_view remotePath, std::uint64_t& size);

 private:
  bool Reconnect();
  bool EnsureConnected() { return IsConnected() || Reconnect(); }
  // The URL of a remote path; a folder's URL ends with "/" so that libcurl enters it.
  std::string Url(std::string_view normalisedPath, bool folder) const;
  // Resets the handle to the options every request shares.
  void PrepareRequest();
  // Runs a request; a connection the server has closed leaves the client not connected, and the
  // next operation reconnects.
  CURLcode Perform();
  bool SendCommand(const std::string& command);
  // Stores the file from `offset` on, with a restart at that offset when it is not 0.
  CURLcode SendFile(const std::string& url, host::File& file, std::uint64_t offset, std::uint64_t length);

  net::CurlEasy m_connection;
  std::atomic<bool> m_stop{false};
  bool m_utf8Names = true;
  std::string m_server;
  std::string m_user;
  std::string m_password;
  std::uint32_t m_port = 0;
  bool m_passive = true;
  std::chrono::milliseconds m_timeout = kDefaultTimeout;
};

}  // namespace veliro
