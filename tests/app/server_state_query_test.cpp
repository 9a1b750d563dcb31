// The server's answer to whether play is allowed, from servers that misbehave.

#include "app/server_state_query.h"

#include <gtest/gtest.h>

#include <chrono>

#include "app/game_start.h"
#include "support/captured_log.h"
#include "support/http_fault_server.h"

namespace veliro {
namespace {

using test::ScriptedReply;

// An answer trickled past the deadline is cut; read as it stands, "a^b^pa" would forbid play.
TEST(ServerStateQuery, AnAnswerCutAtTheDeadlineGivesNoVerdict) {
  test::HttpFaultServer server;
  test::CapturedLog log;
  const std::string allowed = "a^b^pass^pass^pass^pass";
  ASSERT_EQ(ServerStateVerdict(allowed), std::nullopt);
  ScriptedReply trickled = ScriptedReply::Ok(allowed);
  trickled.trickleBytes = 1;
  trickled.trickleInterval = std::chrono::milliseconds(100);
  server.Script("/state", trickled);
  TransferOptions options;
  options.totalTimeout = std::chrono::milliseconds(500);

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(FetchServerState(server.Url("/state"), options), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_TRUE(log.Contains("InternetReadFile Error(12002)")) << log.Text();

  server.Script("/state", ScriptedReply::Ok(allowed));
  EXPECT_EQ(FetchServerState(server.Url("/state"), options), allowed);
}

}  // namespace
}  // namespace veliro
