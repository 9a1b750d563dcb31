// Servers that never answer or never accept cannot hold a transfer for ever: the connect time-out
// and the low-speed limit end it.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "net/http_connection.h"
#include "net_test_support.h"
#include "support/http_fault_server.h"

namespace veliro {
namespace {

using test::ScriptedReply;

TEST(TransferLimitsTest, ASilentServerIsGivenUpWithinTheLowSpeedLimit) {
  test::HttpFaultServer server;
  test::CapturedLog log;
  ScriptedReply silent = ScriptedReply::Ok("late");
  silent.delay = std::chrono::seconds(60);
  server.Script("/config.ini", silent);
  std::string text;

  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(HttpConnection(text, server.Url("/config.ini"), test::FastOptions()));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(log.Contains("QueryInfoStatusCode Error(12002).")) << log.Text();
}

// A trickling server stays above the low-speed limit for as long as it likes; only the deadline
// of a small text ends the fetch, whichever primitive makes it.
TEST(TransferLimitsTest, ATrickledSmallTextEndsAtItsDeadline) {
  test::HttpFaultServer server;
  test::CapturedLog log;
  ScriptedReply trickled = ScriptedReply::Ok(std::string(200, 'x'));
  trickled.trickleBytes = 1;
  trickled.trickleInterval = std::chrono::milliseconds(50);  // ten seconds for the whole body
  server.Script("/config.ini", trickled);
  TransferOptions options = test::FastOptions();
  options.totalTimeout = std::chrono::milliseconds(700);

  auto start = std::chrono::steady_clock::now();
  std::string text;
  EXPECT_FALSE(HttpConnection(text, server.Url("/config.ini"), options));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_TRUE(log.Contains("InternetReadFile Error(12002).")) << log.Text();

  start = std::chrono::steady_clock::now();
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
  HttpConnectionReadFile(file.get(), server.Url("/config.ini"), options);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));

  // Without a deadline of the caller's, a small text still gets one; a shorter one is kept.
  EXPECT_EQ(SmallTextOptions().totalTimeout, kSmallTextDeadline);
  EXPECT_EQ(SmallTextOptions(options).totalTimeout, options.totalTimeout);
  options.totalTimeout = kSmallTextDeadline * 10;
  EXPECT_EQ(SmallTextOptions(options).totalTimeout, kSmallTextDeadline);
}

// A listener that never accepts, with its queue filled: further connection attempts get no answer.
class UnansweredListener {
 public:
  UnansweredListener() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 0);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    for (int i = 0; i < 4; ++i) {
      const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
      fillers_.push_back(filler);
    }
  }
  ~UnansweredListener() {
    for (const int filler : fillers_) ::close(filler);
    ::close(listener_);
  }
  std::string Url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::vector<int> fillers_;
};

TEST(TransferLimitsTest, AnUnansweredConnectionEndsAtTheConnectTimeout) {
  UnansweredListener listener;
  test::CapturedLog log;
  TransferOptions options = test::FastOptions();
  options.connectTimeout = std::chrono::milliseconds(500);
  std::string text;

  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(HttpConnection(text, listener.Url("/config.ini"), options));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(elapsed, std::chrono::milliseconds(400));
  EXPECT_LT(elapsed, std::chrono::seconds(3));
  EXPECT_TRUE(log.Contains("OpenURL Error(12002).")) << log.Text();
}

}  // namespace
}  // namespace veliro
