/*
 * Makes a throwaway CA and server certificate with openssl and runs nginx as a child process that
 * serves a folder on a loopback port, with optional TLS and fixed 302 redirects. The constructor
 * tries up to ten free ports; for each one it writes a fresh configuration into the `work_`
 * folder, starts nginx, and counts the attempt as successful once the server accepts connections.
 * AccessLog polls the log file, written in a custom format, until the expected number of lines
 * appears. The destructor stops the child through Stop.
 */
#include "support/nginx_server.h"

#include "support/child_process.h"
#include "support/loopback_port.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace veliro::test {
namespace {

bool RunToSuccess(const std::vector<std::string>& arguments, const std::filesystem::path& outputFile) {
  const pid_t pid = SpawnWithOutput(arguments, outputFile);
  if (pid < 0) return false;
  int status = 0;
  // waitpid is retried when a signal interrupts it.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::optional<TestCertificates> TestCertificates::Generate(const std::filesystem::path& folder) {
  // Only the CA certificate, server certificate and server key are returned; the CA key, the
  // request and the extension file stay behind in the folder.
  TestCertificates files{folder / "ca.pem", folder / "server.pem", folder / "server.key"};
  const auto caKey = folder / "ca.key";
  const auto request = folder / "server.csr";
  const auto extensions = folder / "server.ext";
  const auto output = folder / "openssl.out";
  std::ofstream(extensions) << "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                               "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n";
  // Three steps run in order: a self-signed CA, then the server key and request, then the CA
  // signing that request with the extension file. The && stops at the first step that fails.
  const bool made =
      RunToSuccess({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-keyout", caKey, "-out", files.caCertificate, "-days", "2", "-subj",
                    "/CN=Veliro Test CA", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                    "keyUsage=critical,keyCertSign,cRLSign"},
                   output) &&
      RunToSuccess({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                    "-keyout", files.serverKey, "-out", request, "-subj", "/CN=127.0.0.1"},
                   output) &&
      RunToSuccess({"openssl", "x509", "-req", "-in", request, "-CA", files.caCertificate, "-CAkey", caKey,
                    "-CAcreateserial", "-out", files.serverCertificate, "-days", "2", "-extfile", extensions},
                   output);
  // Gives nullopt when any openssl step cannot be started or exits with a nonzero status.
  if (!made) return std::nullopt;
  return files;
}

// Checks only that kProgram exists and is executable.
bool NginxServer::Available() { return ::access(kProgram, X_OK) == 0; }

NginxServer::NginxServer(std::filesystem::path root, std::optional<Tls> tls, std::vector<Redirect> redirects)
    : root_(std::move(root)), tls_(std::move(tls)), redirects_(std::move(redirects)) {
  // Each attempt takes a fresh port, because another test may have taken the previous one between
  // the probe and nginx's bind.
  for (int attempt = 0; attempt < 10; ++attempt) {
    const std::uint16_t port = FreeLoopbackPort();
    if (port != 0 && TryStart(port)) {
      port_ = port;
      return;
    }
  }
  // Because error.log is removed before each attempt, the message shows the logs of the last
  // attempt.
  throw std::runtime_error("nginx did not start: " + ReadHostFile(work_.path() / "error.log") +
                           ReadHostFile(work_.path() / "output.log"));
}

NginxServer::~NginxServer() { Stop(); }

std::string NginxServer::Url(std::string_view path) const {
  // The scheme follows whether TLS was configured: https with TLS, http without.
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

// nginx may write a log line after the response has reached the client, so this waits up to five
// seconds for at least `lines` newline-terminated lines and returns whatever exists when that time
// runs out.
std::string NginxServer::AccessLog(std::size_t lines) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  std::string log = ReadHostFile(work_.path() / "access.log");
  while (static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n')) < lines &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    log = ReadHostFile(work_.path() / "access.log");
  }
  return log;
}

bool NginxServer::TryStart(std::uint16_t port) {
  const auto& work = work_.path();
  std::string listen = "listen 127.0.0.1:" + std::to_string(port);
  std::string tlsLines;
  if (tls_) {
    listen += " ssl";
    tlsLines = "    ssl_certificate " + tls_->certificate.string() + ";\n    ssl_certificate_key " +
               tls_->key.string() + ";\n";
  }
  std::string redirectLines;
  // Each redirect is an exact-match location returning 302; every other path falls through to
  // "location / { }", which serves files from the root.
  for (const auto& redirect : redirects_)
    redirectLines += "    location = " + redirect.path + " { return 302 " + redirect.location + "; }\n";
  // One process, in the foreground: nothing to reap but the child itself, and no user switch that
  // would keep it from reading the test's folder.
  std::ofstream(work / "nginx.conf")
      << "daemon off;\nmaster_process off;\npid " << (work / "nginx.pid").string() << ";\n"
      << "error_log " << (work / "error.log").string() << " info;\n"
      << "events { worker_connections 128; }\n"
      << "http {\n"
      << "  log_format veliro '\"$request\" $status $body_bytes_sent \"$http_range\" $connection';\n"
      << "  access_log " << (work / "access.log").string() << " veliro;\n"
      << "  client_body_temp_path " << (work / "body").string() << ";\n"
      << "  proxy_temp_path " << (work / "proxy").string() << ";\n"
      << "  fastcgi_temp_path " << (work / "fastcgi").string() << ";\n"
      << "  uwsgi_temp_path " << (work / "uwsgi").string() << ";\n"
      << "  scgi_temp_path " << (work / "scgi").string() << ";\n"
      << "  default_type application/octet-stream;\n"
      << "  sendfile on;\n  keepalive_timeout 30;\n"
      << "  server {\n    " << listen << ";\n" << tlsLines
      << "    root " << root_.string() << ";\n" << redirectLines << "    location / { }\n  }\n}\n";
  // Removing the old log keeps a failure message limited to this attempt.
  std::filesystem::remove(work / "error.log");
  // -p sets the prefix to the work folder, -e sends early startup errors to the same log, and -c
  // selects the configuration just written.
  std::vector<std::string> arguments{kProgram, "-p", work.string() + "/", "-e", (work / "error.log").string(),
                                     "-c", (work / "nginx.conf").string()};
  // As root, nginx would hand its files to "nobody", who cannot read the test's private folder.
  if (::geteuid() == 0) arguments.insert(arguments.end(), {"-g", "user root;"});
  // `pid_` is overwritten on each attempt; AwaitLoopbackServer stops the child or marks it gone
  // before the next attempt.
  pid_ = SpawnWithOutput(arguments, work / "output.log");
  if (pid_ < 0) return false;
  // An exit before accepting most likely means the port was taken meanwhile.
  return AwaitLoopbackServer(pid_, port);
}

void NginxServer::Stop() { StopChild(pid_); }

}  // namespace veliro::test
