#pragma once
// nginx serving a folder on a free port of 127.0.0.1, with a configuration generated for the test,
// and the certificates a TLS test needs, made with openssl. Everything the server writes (pid,
// logs, temporary files) stays in its own temporary folder.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_folder.h"

namespace veliro::test {

// A certificate authority made for one test and a server certificate for 127.0.0.1 signed by it.
struct TestCertificates {
  std::filesystem::path caCertificate;      // PEM: the authority a client must trust
  std::filesystem::path serverCertificate;  // PEM
  std::filesystem::path serverKey;          // PEM

  // Writes the files into `folder`; nullopt when openssl fails or is missing.
  static std::optional<TestCertificates> Generate(const std::filesystem::path& folder);
};

class NginxServer {
 public:
  static constexpr const char* kProgram = "/usr/sbin/nginx";
  static bool Available();

  struct Tls {
    std::filesystem::path certificate;
    std::filesystem::path key;
  };

  // A path answered with "302 Found" to `location` instead of a file.
  struct Redirect {
    std::string path;
    std::string location;
  };

  // Serves `root` over HTTP, or over HTTPS with `tls`, with `redirects` in place of files.
  // Throws when nginx does not come up.
  explicit NginxServer(std::filesystem::path root, std::optional<Tls> tls = std::nullopt,
                       std::vector<Redirect> redirects = {});
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;
  ~NginxServer();

  std::uint16_t port() const noexcept { return port_; }
  // "http://127.0.0.1:<port>" (or https) followed by `path`.
  std::string Url(std::string_view path) const;
  // The access log, one line per request: "<request line>" <status> <bytes> "<range>" <connection>.
  // nginx writes a line once it has finished a request, which may be just after the client has
  // its last byte: this waits (up to five seconds) until the log has at least `lines` lines.
  std::string AccessLog(std::size_t lines = 0) const;

 private:
  bool TryStart(std::uint16_t port);
  void Stop();

  TempFolder work_;
  std::filesystem::path root_;
  std::optional<Tls> tls_;
  std::vector<Redirect> redirects_;
  std::uint16_t port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace veliro::test
