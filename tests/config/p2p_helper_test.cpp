/*
 * Checks CP2PHelper, which for some launches fetches a P2P client configuration from one of two
 * portal endpoints and starts the program it names through the shell. The fixture installs a
 * shell-open recorder, so starts are captured in started rather than run, and it restores the
 * previous recorder on teardown. Endpoints pairs a maker host and a partner host with paths on the
 * test server. Prepare returns TRUE when there is nothing to do or the start succeeds, and FALSE
 * when the fetch fails or the served name is rejected.
 */
#include "config/p2p_helper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config_fixture.h"
#include "platform/shell.h"

namespace veliro {
namespace {

using test::ConfigFixture;
using test::MakeIni;
using test::ScriptedReply;

// Arguments of a launch the helper acts on. Dropping /O, or passing only a lower-case /o, makes
// the helper do nothing.
constexpr const char* kAuth = "/i:\"0123\" /r:1 /O /u:7 /m:\"P\"";

class P2PHelperTest : public ConfigFixture {
 protected:
  P2PHelperTest() {
    previous_ = host::SetShellOpenRecorder(
        [this](const host::ShellOpenRequest& request) { started.push_back(request); });
  }
  ~P2PHelperTest() override { host::SetShellOpenRecorder(previous_); }

  P2PEndpoints Endpoints() const {
    return {"maker.example", "partner.example", server.Url("/P2PClient/maker"),
            server.Url("/P2PClient/partner")};
  }

  static std::string P2PConfig(const std::string& run, const std::string& fileName,
                               const std::string& folder = "P2P") {
    return MakeIni({{"P2PClient",
                     {{"Run", run},
                      {"FolderName", folder},
                      {"FileName", fileName},
                      {"ServiceURL", "http://svc.example/a"},
                      {"ServiceID", "VELIRO"},
                      {"View", "0"}}}});
  }

  std::size_t Fetches() const {
    return server.RequestsFor("/P2PClient/maker").size() + server.RequestsFor("/P2PClient/partner").size();
  }

  std::vector<host::ShellOpenRequest> started;

 private:
  host::ShellOpenRecorder previous_;
};

TEST_F(P2PHelperTest, StartsTheClientForAKnownPortal) {
  server.Script("/P2PClient/partner", ScriptedReply::Ok(P2PConfig("1", "p2pclient.exe")));
  CP2PHelper helper(Endpoints());
  // cdn.partner.example is a subdomain of the partner host, and the scheme and port play no part,
  // so only the partner path is fetched.
  EXPECT_EQ(helper.Prepare(kAuth, "401107", "https://cdn.partner.example:8443/live/config.ini"), TRUE);

  EXPECT_EQ(server.RequestsFor("/P2PClient/partner").size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(LauncherFile("P2PConfig.ini")));
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].verb, "open");
  EXPECT_EQ(started[0].file, "C:\\Launcher\\P2P\\p2pclient.exe");
  // The program path joins the launcher folder, FolderName and FileName. The parameters carry
  // ServiceURL, ServiceID and View as upper-case KEY=value pairs.
  EXPECT_EQ(started[0].parameters, "SERVICEURL=http://svc.example/a SERVICEID=VELIRO VIEW=0");
  EXPECT_EQ(started[0].folder, "C:\\Launcher\\P2P");
  EXPECT_EQ(started[0].showCommand, host::SW_SHOW);
}

TEST_F(P2PHelperTest, NothingIsFetchedOutsideItsLaunches) {
  server.Script("/P2PClient/maker", ScriptedReply::Ok(P2PConfig("1", "p2pclient.exe")));
  CP2PHelper helper(Endpoints());
  struct Row {
    const char* auth;
    const char* gameCode;
    const char* configUrl;
  };
  // The rows are a code that does not want the helper, an empty code, arguments without /O, a bare
  // /o, and a URL on another host with a portal name only in its path. None of them fetches
  // anything, and each returns TRUE.
  for (const Row& row : {Row{kAuth, "201107", "http://maker.example/c.ini"},
                         Row{kAuth, "", "http://maker.example/c.ini"},
                         Row{"/i:\"0123\" /r:1 /u:7", "401107", "http://maker.example/c.ini"},
                         Row{"/o", "401107", "http://maker.example/c.ini"},
                         Row{kAuth, "401107", "http://content.other.example/maker.example/c.ini"}}) {
    EXPECT_EQ(helper.Prepare(row.auth, row.gameCode, row.configUrl), TRUE) << row.auth << row.gameCode;
  }
  EXPECT_EQ(Fetches(), 0u);
  EXPECT_TRUE(started.empty());
}

TEST_F(P2PHelperTest, RunFlagAndFileNameDecideTheStart) {
  CP2PHelper helper(Endpoints());
  struct Row {
    std::string config;
    BOOL result;
    bool starts;
  };
  // A Run of 0 or empty returns TRUE without a start. An empty FileName fails, and so does a
  // folder or file name that leaves the launcher folder. An empty FolderName still starts the
  // program.
  for (const Row& row : {Row{P2PConfig("0", "p2pclient.exe"), TRUE, false},
                         Row{P2PConfig("", "p2pclient.exe"), TRUE, false},
                         Row{P2PConfig("1", ""), FALSE, false},
                         // The server may only name a program below the launcher's folder.
                         Row{P2PConfig("1", "p2pclient.exe", "..\\..\\windows"), FALSE, false},
                         Row{P2PConfig("1", "p2pclient.exe", "C:\\windows"), FALSE, false},
                         Row{P2PConfig("1", "..\\evil.exe"), FALSE, false},
                         Row{P2PConfig("1", "p2pclient.exe", ""), TRUE, true}}) {
    // started is cleared for each row, so each row's starts flag reflects only its own Prepare.
    started.clear();
    server.Script("/P2PClient/maker", ScriptedReply::Ok(row.config));
    EXPECT_EQ(helper.Prepare(kAuth, "401107", "http://www.maker.example/c.ini"), row.result) << row.config;
    EXPECT_EQ(!started.empty(), row.starts) << row.config;
  }
}

TEST_F(P2PHelperTest, AFailedFetchIsSilentAndStartsNothing) {
  server.Script("/P2PClient/maker", ScriptedReply::Status(404));
  CP2PHelper helper(Endpoints());
  EXPECT_EQ(helper.Prepare(kAuth, "401107", "http://maker.example/c.ini"), FALSE);
  // FetchAndParse with an empty URL also fails. After the 404, nothing has started and no
  // P2PConfig.ini is left.
  EXPECT_EQ(helper.FetchAndParse(""), FALSE);
  EXPECT_TRUE(started.empty());
  EXPECT_FALSE(std::filesystem::exists(LauncherFile("P2PConfig.ini")));
}

}  // namespace
}  // namespace veliro
