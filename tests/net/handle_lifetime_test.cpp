// Every primitive releases what it opened, on success and on every failure path.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "net/http_connection.h"
#include "net/http_file_size.h"
#include "net/http_manager.h"
#include "net/target_transfer.h"
#include "net_test_support.h"
#include "support/http_fault_server.h"
#include "support/temp_folder.h"

namespace veliro {
namespace {

using test::ScriptedReply;

// Counts the entries of /proc/self/fd, one per open descriptor of this Linux process. The
// iterator's own descriptor is open during both counts alike.
std::size_t OpenDescriptors() {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                                std::filesystem::directory_iterator()));
}

// Drives each primitive down its success and failure paths: a whole body, a 404, a cut body, a
// refused port, a silent server, size queries, target sizing and downloads, and manager downloads.
// Results are ignored because only descriptors are compared.
void RunEveryPrimitive(const test::HttpFaultServer& server, const std::string& refusedUrl) {
  std::string text;
  HttpConnection(text, server.Url("/ok"), test::FastOptions());
  HttpConnection(text, server.Url("/missing"), test::FastOptions());
  HttpConnection(text, server.Url("/cut"), test::FastOptions());
  HttpConnection(text, refusedUrl, test::FastOptions());
  // The temporary file is closed by its deleter when the function returns, so it is not counted as
  // left open.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
  HttpConnectionReadFile(file.get(), server.Url("/ok"), test::FastOptions());
  HttpConnectionReadFile(file.get(), server.Url("/silent"), test::FastOptions());
  std::uint64_t size = 0;
  DWORD errorCode = 0;
  HttpGetFileSize(server.Url("/ok"), size, errorCode, test::FastOptions());
  HttpGetFileSize(refusedUrl, size, errorCode, test::FastOptions());
  COrluneFile target;
  target.SetFilePath("C:\\dl\\a.bin");
  target.SetUrl(server.Url("/cut"));
  TargetSize(target, test::FastOptions());
  TargetDownload(target, nullptr, test::FastOptions());
  target.SetUrl(refusedUrl);
  TargetDownload(target, nullptr, test::FastOptions());
  CHttpManager manager(test::FastOptions());
  manager.Download(server.Url("/ok"), "C:\\dl\\b.bin");
  manager.Download(server.Url("/cut"), "C:\\dl\\c.bin");
}

TEST(HandleLifetimeTest, NothingStaysOpenAfterAnyPrimitive) {
  test::TempPrefix prefix;
  std::filesystem::create_directories(prefix.Host("C:\\dl"));
  test::CapturedLog log;
  // The refused URL is made once, outside both runs.
  const std::string refusedUrl = test::RefusedUrl();
  // A new server per run stops when the lambda returns, so its sockets are closed before the
  // count.
  const auto runAgainstFreshServer = [&] {
    test::HttpFaultServer server;
    ScriptedReply cut = ScriptedReply::Ok(test::PatternBody(30000));
    cut.cutAfter = 10000;
    ScriptedReply silent;
    silent.dropBeforeReply = true;
    server.Script("/ok", ScriptedReply::Ok(test::PatternBody(30000)));
    server.Script("/cut", cut);
    server.Script("/silent", silent);
    RunEveryPrimitive(server, refusedUrl);
  };
  runAgainstFreshServer();  // whatever the libraries open once for good is open from here on

  // Only the second run is measured, against the count taken after the first.
  const std::size_t before = OpenDescriptors();
  runAgainstFreshServer();
  EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
}  // namespace veliro
