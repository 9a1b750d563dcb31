#pragma once
// The FTP server of the upload tests (ftp_server.py beside this file, on pyftpdlib): one user on a
// temporary folder at 127.0.0.1, a record of the commands it received, and the faults a test asks
// for. Stopped with the object.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace veliro::test {

struct FtpFaults {
  bool refuseRest = false;      // REST gets "502"
  std::uint64_t dropAfter = 0;  // the first upload loses its connection after this many bytes
  bool silent = false;          // connections are accepted and never answered
};

class FtpServer {
 public:
  using Faults = FtpFaults;

  static constexpr const char* kUser = "uploader";
  static constexpr const char* kPassword = "secret-word";

  static bool Available();

  // Throws when the server does not come up.
  explicit FtpServer(Faults faults = {});
  FtpServer(const FtpServer&) = delete;
  FtpServer& operator=(const FtpServer&) = delete;
  ~FtpServer();

  std::uint16_t port() const noexcept { return port_; }
  // The host folder the server shows as "/".
  const std::filesystem::path& root() const noexcept { return root_; }
  // Every command received so far, one a line ("MKD /a", "REST 100", "STOR /x"); "DROPPED" where
  // the server cut a connection.
  std::string Commands() const;

 private:
  TempFolder work_;
  std::filesystem::path root_;
  std::uint16_t port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace veliro::test
