// A player behind a proxy: transfers go through the one the usual variables name, except to the
// hosts no_proxy lists; and the receive limit the player set reaches every transfer.

#include <gtest/gtest.h>

#include <filesystem>

#include "base/transfer_options.h"
#include "net/target_transfer.h"
#include "net_test_support.h"
#include "support/scoped_environment.h"
#include "support/tinyproxy_server.h"

namespace veliro {
namespace {

using test::ScriptedReply;

constexpr const char* kPath = "/files/client.bin";
constexpr const char* kLocal = "C:\\dl\\client.bin";

TEST(ProxyTest, DownloadsGoThroughTheProxyUnlessNoProxyNamesTheHost) {
  if (!test::TinyproxyServer::Available()) GTEST_SKIP() << "tinyproxy is not installed";
  test::TinyproxyServer proxy;
  test::HttpFaultServer server;
  test::TempPrefix prefix;
  test::CapturedLog log;
  std::filesystem::create_directories(prefix.Host("C:\\dl"));
  const std::string body = test::PatternBody(300000);

  struct Case {
    const char* name;
    std::optional<std::string> noProxy;
    bool throughProxy;
  };
  const Case cases[] = {
      {"proxy", std::nullopt, true},
      {"other host excepted", "example.invalid", true},
      {"this host excepted", "127.0.0.1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScopedEnvironment environment;
    // The upper-case twins and all_proxy are given nullopt, so only the lower-case http_proxy and
    // no_proxy decide the route in each case.
    environment.Set("http_proxy", proxy.Url()).Set("HTTP_PROXY", std::nullopt).Set("all_proxy", std::nullopt)
        .Set("no_proxy", c.noProxy).Set("NO_PROXY", std::nullopt);
    // Each case scripts the reply again and removes the local file, so every run downloads the
    // whole body rather than resuming from the previous case's file.
    server.Script(kPath, ScriptedReply::Ok(body));
    std::filesystem::remove(prefix.Host(kLocal));
    COrluneFile target;
    target.SetFilePath(kLocal);
    target.SetUrl(server.Url(kPath));
    target.SetTotalSize(body.size());

    ASSERT_TRUE(TargetDownload(target, nullptr, test::FastOptions())) << log.Text();
    EXPECT_EQ(test::ReadHostFile(prefix.Host(kLocal)), body);
    const auto requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    const auto via = requests.back().Header("Via");
    // Only the last request is checked. The Via value must name the test proxy exactly when the
    // case expects the proxy to be used.
    EXPECT_EQ(via.has_value() && via->find("veliro-test-proxy") != std::string::npos, c.throughProxy)
        << via.value_or("(no Via)");
  }
}

// SetReceiveRateLimit returns the limit it replaces. That value is set back at the end so later
// tests keep their own. Default-built options, FastOptions and SmallTextOptions all pick up the
// 250,000 figure.
TEST(ProxyTest, EveryTransferCarriesThePlayersRateLimit) {
  const std::uint64_t previous = SetReceiveRateLimit(250'000);
  EXPECT_EQ(TransferOptions{}.maxReceiveBytesPerSecond, 250'000u);
  EXPECT_EQ(test::FastOptions().maxReceiveBytesPerSecond, 250'000u);
  EXPECT_EQ(SmallTextOptions().maxReceiveBytesPerSecond, 250'000u);
  SetReceiveRateLimit(previous);
  EXPECT_EQ(TransferOptions{}.maxReceiveBytesPerSecond, previous);
}

}  // namespace
}  // namespace veliro
