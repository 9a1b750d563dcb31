// The upload client against a real FTP server on 127.0.0.1: folder creation, listing, resume and
// the faults a crash report meets on the way (refused restart, dropped connection, silent server).

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "diag/ftp_client.h"
#include "diag/ftp_listing.h"
#include "diag/ftp_path.h"
#include "platform/paths.h"
#include "support/ftp_server.h"
#include "support/temp_folder.h"

namespace veliro {
namespace {

using test::FtpServer;

// Builds deterministic letters: byte i is seed + (7i + i/251) mod 26. For example, with seed 'a',
// i=1 gives 'h' and i=251 gives (1757+1) mod 26 = 16, which is 'q'. Different seeds give different
// contents, so a stale remote file cannot pass for a fresh one.
std::string Pattern(std::size_t size, char seed = 'a') {
  std::string data(size, '\0');
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>(seed + (i * 7 + i / 251) % 26);
  return data;
}

// Restarting the search at at+1 also counts overlapping matches. Callers run it over the server's
// growing command log and subtract a count taken earlier, so only one upload's commands are
// counted.
std::size_t CountOf(const std::string& text, const std::string& line) {
  std::size_t count = 0;
  for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
  return count;
}

// The table shows the rules: backslashes become slashes, doubled separators collapse, and a
// trailing slash is dropped except for the root. The parent keeps the input's own separators,
// "/a.gz" keeps the root as its parent, and a name without any separator has no parent.
TEST(FtpPathTest, NormalisesAndFindsParents) {
  struct Row {
    const char* path;
    const char* normalised;
    const char* parent;
  } rows[] = {
      {"/", "/", ""},
      {"/a.gz", "/a.gz", "/"},
      {"/one/two/", "/one/two", "/one"},
      {"\\one\\\\two\\a.gz", "/one/two/a.gz", "\\one\\\\two"},
      {"one//two", "one/two", "one/"},  // parents are taken of normalised paths
      {"name", "name", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(NormaliseFtpPath(row.path), row.normalised);
    EXPECT_EQ(FtpParentDirectory(row.path), row.parent);
  }
}

// The MLSD "cdir" entry "." is dropped, fact names match in any case ("Type=DIR"), and the name
// after "; " keeps its spaces. The Unix parser takes sizes beyond 32 bits, names with spaces and a
// link under the name before " -> ", and skips the "total" line.
TEST(FtpListingTest, ReadsMachineAndUnixListings) {
  const FtpListing mlsd = ParseMlsdListing(
      "type=cdir;modify=20240305090703; .\r\n"
      "type=file;size=1234;modify=20240305090703; crash report.gz\r\n"
      "Type=DIR;Modify=20240101000000; logs\r\n");
  ASSERT_EQ(mlsd.size(), 2u);
  EXPECT_EQ(mlsd.at("crash report.gz").size, 1234u);
  EXPECT_FALSE(mlsd.at("crash report.gz").isDirectory);
  EXPECT_TRUE(mlsd.at("logs").isDirectory);

  const FtpListing unix = ParseUnixListing(
      "-rw-r--r--   1 ftp ftp   5000000000 Mar 05 09:07 big file.gz\n"
      "drwxr-xr-x   2 ftp ftp         4096 Jan 01  2024 logs\n"
      "lrwxrwxrwx   1 ftp ftp            4 Jan 01  2024 latest -> logs\n"
      "total 3\n");
  ASSERT_EQ(unix.size(), 3u);
  EXPECT_EQ(unix.at("big file.gz").size, 5000000000u);
  EXPECT_TRUE(unix.at("logs").isDirectory);
  EXPECT_TRUE(unix.count("latest"));
}

// server_ is optional, so each test chooses its faults through Start or builds a server itself
// without connecting.
class FtpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!FtpServer::Available()) GTEST_SKIP() << "pyftpdlib is not installed";
  }

  // Start connects at once, so any later command in a test runs over an open session.
  void Start(FtpServer::Faults faults = {}) {
    server_.emplace(faults);
    ASSERT_TRUE(client_.Connect("127.0.0.1", FtpServer::kUser, FtpServer::kPassword, server_->port()));
  }

  // The Windows path of a local file with `content`.
  std::string Local(const std::string& content, const char* name = "report.gz") {
    return host::ToWindowsPath(local_.Write(name, content));
  }
  std::string Remote(const std::string& relative) const { return test::ReadHostFile(server_->root() / relative); }
  // Writes straight into the server's root, bypassing FTP, to set up files as an earlier upload
  // would have left them.
  void PutRemote(const std::string& relative, const std::string& content) const {
    std::filesystem::create_directories((server_->root() / relative).parent_path());
    test::TempFolder::WriteHost(server_->root() / relative, content);
  }

  // Members are destroyed in reverse order, so client_ goes before server_ is stopped and the
  // temporary folders are removed.
  test::TempPrefix prefix_;
  test::TempFolder local_;
  std::optional<FtpServer> server_;
  CFtpClient client_;
};

// folderCreations is the number of MKD commands one upload issues. With "a" already present,
// "/a/b/deep.gz" creates only "b", and the backslash path is normalised into x/y first.
TEST_F(FtpClientTest, CreatesOnlyTheMissingFolders) {
  struct Row {
    const char* remote;
    const char* existing;  // a folder already on the server, or ""
    const char* stored;    // where the file lands below the root
    std::size_t folderCreations;
  } rows[] = {
      {"/flat.gz", "", "flat.gz", 0},
      {"/one/in-one.gz", "", "one/in-one.gz", 1},
      {"/a/b/deep.gz", "a", "a/b/deep.gz", 1},
      {"\\x\\y\\back.gz", "", "x/y/back.gz", 2},
  };
  Start();
  const std::string local = Local(Pattern(5000));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.remote);
    if (*row.existing) std::filesystem::create_directories(server_->root() / row.existing);
    const std::size_t before = CountOf(server_->Commands(), "MKD ");
    ASSERT_TRUE(client_.Upload(local, row.remote, true));
    EXPECT_EQ(Remote(row.stored), Pattern(5000));
    EXPECT_EQ(CountOf(server_->Commands(), "MKD ") - before, row.folderCreations);
  }
  // Per this test, the call returns 1 when the whole tree already exists and -1 for a relative
  // path.
  EXPECT_EQ(client_.CreateDirectoryTree("/a/b"), 1);  // already there: nothing to do
  EXPECT_EQ(client_.CreateDirectoryTree("nested"), -1);
}

TEST_F(FtpClientTest, ListsFoldersAndTellsFilesFromFolders) {
  Start();
  PutRemote("reports/old.gz", Pattern(321));
  std::filesystem::create_directories(server_->root() / "reports" / "archive");
  std::filesystem::create_directories(server_->root() / "empty");

  FtpListing listing;
  ASSERT_TRUE(client_.ListDirectory("/reports", listing));
  // Only the file and the subfolder are listed, so entries such as "." and ".." do not count.
  ASSERT_EQ(listing.size(), 2u);
  EXPECT_EQ(listing.at("old.gz").size, 321u);
  EXPECT_TRUE(listing.at("archive").isDirectory);
  // An empty folder lists successfully with nothing in it; a missing folder fails.
  EXPECT_TRUE(client_.ListDirectory("/empty", listing));
  EXPECT_TRUE(listing.empty());
  EXPECT_FALSE(client_.ListDirectory("/missing", listing));

  // DirectoryExists has three results: 1 for a folder, 0 for a path that is a file, and -1 for a
  // missing path.
  EXPECT_EQ(client_.DirectoryExists("/"), 1);
  EXPECT_EQ(client_.DirectoryExists("/reports/archive"), 1);
  EXPECT_EQ(client_.DirectoryExists("/reports/old.gz"), 0);
  EXPECT_EQ(client_.DirectoryExists("/missing/deeper"), -1);
  std::uint64_t size = 0;
  EXPECT_TRUE(client_.GetRemoteFileSize("/reports/old.gz", size));
  EXPECT_EQ(size, 321u);
  // Asking for the size of a folder fails instead of giving a number.
  EXPECT_FALSE(client_.GetRemoteFileSize("/reports/archive", size));
}

// A remote prefix with resume set gives a REST at its length and a STOR of the rest. Without
// resume the file is stored whole with no REST. A complete file is skipped with no STOR. At 65535
// of 65536 bytes only the last byte is sent, and an empty local file is still stored.
TEST_F(FtpClientTest, ResumesOrSkipsByWhatTheServerHolds) {
  struct Row {
    const char* name;
    std::size_t localSize;
    std::optional<std::size_t> remoteSize;  // a prefix of the file already uploaded
    bool resume;
    bool expectStore;
    const char* expectRestart;  // "" when no restart is asked for
  } rows[] = {
      {"nothing-there", 100000, std::nullopt, true, true, ""},
      {"half-there", 100000, 30000, true, true, "REST 30000"},
      {"half-there-no-resume", 100000, 30000, false, true, ""},
      {"complete", 100000, 100000, true, false, ""},
      {"one-chunk", 65536, 65535, true, true, "REST 65535"},
      {"empty-local", 0, std::nullopt, true, true, ""},
  };
  Start();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string content = Pattern(row.localSize);
    const std::string remote = std::string(row.name) + ".gz";
    if (row.remoteSize) PutRemote(remote, content.substr(0, *row.remoteSize));
    const std::size_t storesBefore = CountOf(server_->Commands(), "STOR ");
    const std::size_t restartsBefore = CountOf(server_->Commands(), "REST ");
    ASSERT_TRUE(client_.Upload(Local(content, row.name), "/" + remote, row.resume));
    EXPECT_EQ(Remote(remote), content);
    EXPECT_EQ(CountOf(server_->Commands(), "STOR ") - storesBefore, row.expectStore ? 1u : 0u);
    if (*row.expectRestart) {
      // The exact REST text is counted in the whole log, because each offset appears in only one
      // resuming row; the 30000 row without resume must add none.
      EXPECT_EQ(CountOf(server_->Commands(), row.expectRestart), 1u);
    } else {
      EXPECT_EQ(CountOf(server_->Commands(), "REST ") - restartsBefore, 0u);
    }
  }
}

// The remote file is longer than the local one and has different content, yet the upload reports
// success and leaves it untouched.
TEST_F(FtpClientTest, ALongerRemoteFileIsLeftAlone) {
  Start();
  PutRemote("long.gz", Pattern(9000, 'k'));
  ASSERT_TRUE(client_.Upload(Local(Pattern(5000)), "/long.gz", true));
  EXPECT_EQ(Remote("long.gz"), Pattern(9000, 'k'));
}

// The client still asks "REST 40000", the remote size; after the refusal it stores the whole file,
// replacing bytes that were never a prefix of ours.
TEST_F(FtpClientTest, AServerThatRefusesToRestartGetsTheWholeFile) {
  Start({.refuseRest = true});
  PutRemote("partial.gz", std::string(40000, 'x'));  // not even a prefix of ours: must be replaced
  ASSERT_TRUE(client_.Upload(Local(Pattern(100000)), "/partial.gz", true));
  EXPECT_EQ(Remote("partial.gz"), Pattern(100000));
  EXPECT_NE(server_->Commands().find("REST 40000"), std::string::npos);
}

// The server drops the connection after 300000 bytes. The failed upload leaves a partial file, and
// the next upload must resume at exactly that kept length and complete it.
TEST_F(FtpClientTest, ADroppedUploadIsCompletedByTheNextOne) {
  Start({.dropAfter = 300000});
  const std::string content = Pattern(2'000'000);
  const std::string local = Local(content);
  EXPECT_FALSE(client_.Upload(local, "/dropped.gz", true));
  const std::size_t kept = Remote("dropped.gz").size();
  EXPECT_GE(kept, 300000u);
  EXPECT_LT(kept, content.size());
  ASSERT_TRUE(client_.Upload(local, "/dropped.gz", true));
  EXPECT_EQ(Remote("dropped.gz"), content);
  EXPECT_NE(server_->Commands().find("REST " + std::to_string(kept)), std::string::npos);
}

// The 10 second bound is loose over the 1000 ms timeout; it only catches a client that waits
// without limit on connect or on the upload that follows.
TEST_F(FtpClientTest, ASilentServerFailsWithinTheTimeout) {
  server_.emplace(FtpServer::Faults{.silent = true});
  client_.SetTimeout(std::chrono::milliseconds(1000));
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(client_.Connect("127.0.0.1", FtpServer::kUser, FtpServer::kPassword, server_->port()));
  EXPECT_FALSE(client_.Upload(Local("data"), "/never.gz", true));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

// A refused login leaves the client disconnected, so the upload fails; port 0 is refused outright.
TEST_F(FtpClientTest, RefusedLoginAndMissingParametersFail) {
  server_.emplace();
  EXPECT_FALSE(client_.Connect("127.0.0.1", FtpServer::kUser, "wrong", server_->port()));
  EXPECT_FALSE(client_.Upload(Local("data"), "/x.gz", true));
  EXPECT_FALSE(client_.Connect("127.0.0.1", FtpServer::kUser, FtpServer::kPassword, 0));
  EXPECT_FALSE(client_.IsConnected());
}

}  // namespace
}  // namespace veliro
