// Transfers against a real web server: canonical URLs that a static server resolves, real ranges
// and 416 answers, a file above 4 GiB, keep-alive, and certificate checks over TLS.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "net/http_connection.h"
#include "net/http_file_size.h"
#include "net/or_internet.h"
#include "net/target_transfer.h"
#include "net_test_support.h"
#include "support/http_fault_server.h"
#include "support/nginx_server.h"
#include "support/temp_folder.h"

namespace veliro {
namespace {

// 5 × 1024 × 1024 × 1024 = 5,368,709,120 bytes, which is above the 4,294,967,296 that 32 bits can
// count, so any size or offset cut down to 32 bits would show in these tests.
constexpr std::uint64_t kFiveGiB = 5ull * 1024 * 1024 * 1024;

// Skips the test, rather than failing it, on a machine without the nginx program. It is the first
// statement of each test, so nothing is set up before the skip.
#define SKIP_WITHOUT_NGINX() \
  if (!test::NginxServer::Available()) GTEST_SKIP() << test::NginxServer::kProgram << " is not installed"

// Writes `tail` as the last bytes of a sparse file of `size` bytes: only the tail takes disk space.
void WriteSparse(const std::filesystem::path& path, std::uint64_t size, const std::string& tail) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  // Setting the length before any write leaves every byte ahead of the tail as a hole that reads
  // as zeros and takes no space. With an empty tail the whole file is a hole, as with the local
  // partial copy of huge.pak.
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
  if (!tail.empty()) {
    // The tail must fit within `size`. With kFiveGiB and a 102,400-byte tail it lands at offset
    // 5,368,606,720, so it ends exactly at the file's end.
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(size - tail.size())),
              static_cast<ssize_t>(tail.size()));
  }
  ::close(fd);
}

// The access-log line of the first request whose line holds `needle`; empty when there is none.
std::string LogLine(const std::string& log, std::string_view needle) {
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);)
    if (line.find(needle) != std::string::npos) return line;
  return {};
}

// Seeks back `bytes` from the end, so a 5 GiB file can be checked by reading only its last part.
std::string ReadTail(const std::filesystem::path& path, std::size_t bytes) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(-static_cast<std::streamoff>(bytes), std::ios::end);
  std::string tail(bytes, '\0');
  in.read(tail.data(), static_cast<std::streamsize>(bytes));
  return tail;
}

// The launcher joins URLs with backslashes and keeps blanks in names. Both files must still be
// found by a static server. The log check shows the request went out with forward slashes and the
// blank sent as %20.
TEST(NginxTransferTest, CanonicalUrlsReachFilesWithBlanksAndBackslashPaths) {
  SKIP_WITHOUT_NGINX();
  test::TempFolder root;
  root.Write("patch/bin/client cfg.txt", "[Client]\r\nMode=1\r\n");
  root.Write("data/launcherdata.xml", "<launcher/>");
  test::NginxServer nginx(root.path());
  std::string text;

  // "%InstallUrl%/" + a list path, and "%s\launcherdata.xml", as the launcher builds them.
  EXPECT_TRUE(HttpConnection(text, nginx.Url("/patch/") + "bin\\client cfg.txt", test::FastOptions()));
  EXPECT_EQ(text, "[Client]\r\nMode=1\r\n");
  EXPECT_TRUE(HttpConnection(text, nginx.Url("/data") + "\\launcherdata.xml", test::FastOptions()));
  EXPECT_EQ(text, "<launcher/>");
  const std::string log = nginx.AccessLog(2);
  EXPECT_NE(log.find("GET /patch/bin/client%20cfg.txt"), std::string::npos) << log;
}

// The local copy already holds all 30,000 bytes, so the resume asks for bytes=30000-, which nginx
// answers with 416. The download then asks again from bytes=0- and gets a 206 of 30000 bytes,
// which leaves the file equal to the body.
TEST(NginxTransferTest, CompleteFileAnswered416IsFetchedAgainWhole) {
  SKIP_WITHOUT_NGINX();
  test::TempPrefix prefix;
  test::TempFolder root;
  const std::string body = test::PatternBody(30000);
  root.Write("client.pak.gz", body);
  std::filesystem::create_directories(prefix.Host("C:\\dl"));
  // Places the complete file at the host path that the prefix maps C:\dl\client.pak.gz to, so the
  // resume offset equals the whole size.
  std::ofstream(prefix.Host("C:\\dl\\client.pak.gz"), std::ios::binary) << body;
  test::NginxServer nginx(root.path());

  COrluneFile target;
  target.SetFilePath("C:\\dl\\client.pak.gz");
  target.SetUrl(nginx.Url("/client.pak.gz"));
  // The total taken from the server is the figure that the download compares the local size
  // against.
  ASSERT_TRUE(TargetSize(target, test::FastOptions()));
  EXPECT_EQ(target.GetTotalSize(), body.size());
  ASSERT_TRUE(TargetDownload(target, nullptr, test::FastOptions()));

  EXPECT_EQ(test::ReadHostFile(prefix.Host("C:\\dl\\client.pak.gz")), body);
  const std::string log = nginx.AccessLog(3);
  // Picks the request whose quoted Range is bytes=30000-. Its status field, right after the quoted
  // request, must be 416.
  EXPECT_NE(LogLine(log, "\"bytes=30000-\"").find("\" 416 "), std::string::npos) << log;
  EXPECT_NE(log.find("\" 206 30000 \"bytes=0-\""), std::string::npos) << log;
}

// The served file is 5 GiB and sparse, with a 100 KiB pattern at its end. The local copy holds
// everything but that tail, so a single ranged request near the end should finish it.
TEST(NginxTransferTest, FileAboveFourGiBIsSizedAndResumedNearItsEnd) {
  SKIP_WITHOUT_NGINX();
  test::TempPrefix prefix;
  test::TempFolder root;
  const std::string tail = test::PatternBody(100 * 1024);
  WriteSparse(root.path() / "huge.pak", kFiveGiB, tail);
  std::filesystem::create_directories(prefix.Host("C:\\dl"));
  // have = 5,368,709,120 − 102,400 = 5,368,606,720. This resume offset is above 32 bits and must
  // reach the Range header unchanged.
  const std::uint64_t have = kFiveGiB - tail.size();
  WriteSparse(prefix.Host("C:\\dl\\huge.pak"), have, "");
  test::NginxServer nginx(root.path());

  std::uint64_t size = 0;
  DWORD errorCode = 0;
  // The size comes back through the out parameter. It must hold the full 64-bit value rather than
  // a wrapped one.
  ASSERT_TRUE(HttpGetFileSize(nginx.Url("/huge.pak"), size, errorCode, test::FastOptions()));
  EXPECT_EQ(size, kFiveGiB);

  COrluneFile target;
  target.SetFilePath("C:\\dl\\huge.pak");
  target.SetUrl(nginx.Url("/huge.pak"));
  ASSERT_TRUE(TargetSize(target, test::FastOptions()));
  EXPECT_EQ(target.GetTotalSize(), kFiveGiB);
  ASSERT_TRUE(TargetDownload(target, nullptr, test::FastOptions()));

  // Only the size and the last 100 KiB are compared. The hole ahead of them holds zeros on both
  // sides.
  EXPECT_EQ(std::filesystem::file_size(prefix.Host("C:\\dl\\huge.pak")), kFiveGiB);
  EXPECT_EQ(ReadTail(prefix.Host("C:\\dl\\huge.pak"), tail.size()), tail);
  const std::string log = nginx.AccessLog(3);
  // The whole transfer must be one 206 carrying 102,400 bytes, asked for from `have` on.
  EXPECT_NE(log.find("\" 206 102400 \"bytes=" + std::to_string(have) + "-\""), std::string::npos) << log;
}

// One Open, then two OpenUrl calls on the same COrInternet. Equal connection numbers in the access
// log show that the second request reused the first connection.
TEST(NginxTransferTest, OneSessionKeepsItsConnectionAlive) {
  SKIP_WITHOUT_NGINX();
  test::TempFolder root;
  root.Write("a.txt", "first");
  root.Write("b.txt", "second");
  test::NginxServer nginx(root.path());

  COrInternet internet(test::FastOptions());
  ASSERT_TRUE(internet.Open("HttpReader/1.0"));
  for (const char* path : {"/a.txt", "/b.txt"}) {
    ASSERT_TRUE(internet.OpenUrl(nginx.Url(path), ""));
    std::uint64_t length = 0;
    ASSERT_TRUE(internet.QueryContentLength(length));
    // 64 bytes holds each body ("first", "second") in one Read, so the count read must equal the
    // Content-Length.
    char buffer[64];
    DWORD got = 0;
    ASSERT_TRUE(internet.Read(buffer, sizeof buffer, got));
    EXPECT_EQ(got, length);
  }
  internet.Close();

  const std::string log = nginx.AccessLog(2);
  // The last field of a line is nginx's connection number.
  const std::string first = LogLine(log, "GET /a.txt");
  const std::string second = LogLine(log, "GET /b.txt");
  ASSERT_FALSE(first.empty() || second.empty()) << log;
  // Each substr starts at the last space, so it compares the last field of each line, the space
  // included.
  EXPECT_EQ(first.substr(first.rfind(' ')), second.substr(second.rfind(' '))) << log;
}

// Three trust setups against one TLS server. A bundle with the server's own authority succeeds. No
// bundle, or the bundle of a separately generated authority, fails with the logged OpenURL error.
TEST(NginxTransferTest, CertificatesAreVerified) {
  SKIP_WITHOUT_NGINX();
  test::TempFolder keys;
  test::TempFolder otherKeys;
  const auto certificates = test::TestCertificates::Generate(keys.path());
  // Generated in its own folder, this authority did not sign the server's certificate, so trusting
  // it alone must not be enough.
  const auto otherAuthority = test::TestCertificates::Generate(otherKeys.path());
  ASSERT_TRUE(certificates && otherAuthority) << "openssl could not make the test certificates";
  test::TempFolder root;
  root.Write("config.ini", "[Launcher]\r\n");
  test::NginxServer nginx(root.path(), test::NginxServer::Tls{certificates->serverCertificate, certificates->serverKey});

  TransferOptions trusting = test::FastOptions();
  trusting.caBundle = certificates->caCertificate.string();
  std::string text;
  EXPECT_TRUE(HttpConnection(text, nginx.Url("/config.ini"), trusting));
  EXPECT_EQ(text, "[Launcher]\r\n");

  TransferOptions trustingAnother = test::FastOptions();
  trustingAnother.caBundle = otherAuthority->caCertificate.string();
  // FastOptions adds no bundle of the test's, so neither set of options trusts the authority that
  // signed the server.
  for (const auto& options : {test::FastOptions(), trustingAnother}) {
    test::CapturedLog log;
    EXPECT_FALSE(HttpConnection(text, nginx.Url("/config.ini"), options));
    EXPECT_TRUE(log.Contains("OpenURL Error(12055).")) << log.Text();
  }
}

// Content networks send a client to other hosts and ports, so those redirects are followed; one
// from https to http would hand the answer to anyone on the way, so it ends the fetch unsent.
TEST(NginxTransferTest, RedirectsFromHttpsNeverLeadDownToHttp) {
  SKIP_WITHOUT_NGINX();
  test::TempFolder keys;
  const auto certificates = test::TestCertificates::Generate(keys.path());
  ASSERT_TRUE(certificates) << "openssl could not make the test certificates";
  const test::NginxServer::Tls tls{certificates->serverCertificate, certificates->serverKey};
  test::HttpFaultServer plain;
  plain.Script("/config.ini", test::ScriptedReply::Ok("[Plain]\r\n"));
  test::TempFolder otherRoot;
  otherRoot.Write("config.ini", "[Other]\r\n");
  test::NginxServer other(otherRoot.path(), tls);
  test::TempFolder root;
  // The https front server redirects /down to the plain-http scripted server and /across to a
  // second https server on another port. Both https servers share the same certificate.
  test::NginxServer nginx(root.path(), tls,
                          {{"/down", plain.Url("/config.ini")}, {"/across", other.Url("/config.ini")}});
  TransferOptions trusting = test::FastOptions();
  trusting.caBundle = certificates->caCertificate.string();
  std::string text;

  // A redirect to another https host and port is followed, and the body comes from there.
  EXPECT_TRUE(HttpConnection(text, nginx.Url("/across"), trusting));
  EXPECT_EQ(text, "[Other]\r\n");

  test::CapturedLog log;
  // The redirect to http is refused while the status is read. The text stays empty.
  EXPECT_FALSE(HttpConnection(text, nginx.Url("/down"), trusting));
  EXPECT_EQ(text, "");
  EXPECT_TRUE(log.Contains("QueryInfoStatusCode Error(")) << log.Text();
  // The plain server saw no request, so the fetch ended before anything was sent over http.
  EXPECT_TRUE(plain.Requests().empty());
}

}  // namespace
}  // namespace veliro
