// Decoding the patch server's gzip files.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "patch/un_gz.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "patch_fixture.h"

namespace veliro {
namespace {

class UnGzTest : public test::PatchFixture {
 protected:
  // Writes `compressed` as "in.gz", decodes it over an "out.bin" that holds "old", and returns
  // the result; the folder is checked by the caller.
  bool Decode(std::string_view compressed) {
    EXPECT_TRUE(host::ReplaceFileContent(in_, compressed));
    EXPECT_TRUE(host::ReplaceFileContent(out_, "old"));
    return UnGz(in_, out_);
  }
  const std::string in_ = InstallPath("in.gz");
  const std::string out_ = InstallPath("out.bin");
};

TEST_F(UnGzTest, DecodesWhatGzipReadingAccepts) {
  const std::string big(100000, 'b');  // several 16 KiB blocks
  struct Case {
    const char* what;
    std::string compressed;
    std::string decoded;
  };
  const Case cases[] = {
      {"one member", test::GzipMember("hello"), "hello"},
      {"members in a row",
       test::GzipMember("first ") + test::GzipMember(big) + test::GzipMember("last"),
       "first " + big + "last"},
      {"not gzip data", "plain text, copied as it is", "plain text, copied as it is"},
      {"empty file", "", ""},
      {"empty member", test::GzipMember(""), ""},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(Decode(c.compressed)) << c.what;
    EXPECT_EQ(ReadFile(out_), c.decoded) << c.what;
    EXPECT_EQ(NamesIn(installFolder_), std::vector<std::string>{"out.bin"}) << c.what;
  }
}

TEST_F(UnGzTest, ADamagedMemberLeavesTheOldOutputAndTheInput) {
  const std::string member = test::GzipMember(std::string(40000, 'z') + "tail");
  std::string badCrc = member;
  badCrc[badCrc.size() - 6] ^= 0x5A;  // inside the CRC-32 of the trailer
  std::string badLength = member;
  badLength[badLength.size() - 2] ^= 0x01;
  std::string badData = member;
  badData[member.size() / 2] ^= 0xFF;
  struct Case {
    const char* what;
    std::string compressed;
  };
  const Case cases[] = {
      {"cut in the middle", member.substr(0, member.size() / 2)},
      {"trailer missing", member.substr(0, member.size() - 8)},
      {"wrong CRC", badCrc},
      {"wrong length", badLength},
      {"damaged deflate data", badData},
      {"second member cut", test::GzipMember("good") + member.substr(0, 30)},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Decode(c.compressed)) << c.what;
    EXPECT_EQ(host::GetLastError(), host::ERROR_INVALID_DATA) << c.what;
    EXPECT_EQ(ReadFile(out_), "old") << c.what;
    EXPECT_EQ(ReadFile(in_), c.compressed) << c.what;
    EXPECT_EQ(NamesIn(installFolder_), (std::vector<std::string>{"in.gz", "out.bin"})) << c.what;
  }
}

TEST_F(UnGzTest, LeftoversOfAnEndedProcessWithTheSameIdDoNotBlockDecoding) {
  // A decoding cut short (crash, power loss) leaves its temporary file; a later launcher that gets
  // the same process id, as it does in a sandbox, must still be able to decode this target.
  for (int i = 0; i < 256; ++i) {
    const std::string stale =
        out_ + ".~" + std::to_string(::getpid()) + "-" + std::to_string(i) + ".tmp";
    test::TempFolder::WriteHost(prefix_.Host(stale), "half-written");
  }
  EXPECT_TRUE(Decode(test::GzipMember("new")));
  EXPECT_EQ(ReadFile(out_), "new");
}

TEST_F(UnGzTest, AReplacedProgramStaysRunnable) {
  namespace fs = std::filesystem;
  ASSERT_TRUE(host::ReplaceFileContent(out_, "#!/bin/sh\n"));
  fs::permissions(prefix_.Host(out_), fs::perms::owner_exec | fs::perms::group_exec,
                  fs::perm_options::add);
  ASSERT_TRUE(host::ReplaceFileContent(in_, test::GzipMember("#!/bin/sh\necho patched\n")));
  ASSERT_TRUE(UnGz(in_, out_));
  EXPECT_EQ(ReadFile(out_), "#!/bin/sh\necho patched\n");
  const auto perms = fs::status(prefix_.Host(out_)).permissions();
  EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none);
  EXPECT_NE(perms & fs::perms::group_exec, fs::perms::none);
}

TEST_F(UnGzTest, MissingInputOrOutputFolder) {
  EXPECT_FALSE(UnGz(InstallPath("none.gz"), out_));
  ASSERT_TRUE(host::ReplaceFileContent(in_, test::GzipMember("x")));
  EXPECT_FALSE(UnGz(in_, InstallPath("no\\such\\folder\\out.bin")));
  EXPECT_TRUE(host::PathExists(in_));
}

// A decode that is under way when the job is asked to stop: the compressed stream comes through a
// pipe that a writer keeps feeding, one flushed piece every 20 ms, so the decode never ends by itself.
TEST_F(UnGzTest, AStopEndsARunningDecodeWithinASecondAndKeepsTheOldTarget) {
  namespace fs = std::filesystem;
  using Clock = std::chrono::steady_clock;
  ASSERT_TRUE(host::ReplaceFileContent(out_, "old"));
  const fs::path pipe = prefix_.Host(in_);
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

  // The decode closes its end of the pipe when it stops; the writer then sees EPIPE, not a signal.
  const auto previousHandler = std::signal(SIGPIPE, SIG_IGN);
  std::atomic<bool> feeding{true};
  std::jthread writer([&] {
    std::FILE* stream = std::fopen(pipe.c_str(), "wb");
    ASSERT_NE(stream, nullptr);
    gzFile out = gzdopen(::dup(fileno(stream)), "wb1");
    const std::string piece(64 * 1024, 'p');
    while (feeding && gzwrite(out, piece.data(), static_cast<unsigned>(piece.size())) > 0 &&
           gzflush(out, Z_SYNC_FLUSH) == Z_OK) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    gzclose(out);
    std::fclose(stream);
  });

  std::stop_source stop;
  Clock::time_point requested;
  std::jthread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    requested = Clock::now();
    stop.request_stop();
  });
  EXPECT_FALSE(UnGz(in_, out_, stop.get_token()));
  const auto late = Clock::now() - requested;
  feeding = false;
  stopper.join();
  writer.join();
  std::signal(SIGPIPE, previousHandler);

  EXPECT_LT(late, std::chrono::seconds(1));
  EXPECT_EQ(host::GetLastError(), host::ERROR_OPERATION_ABORTED);
  EXPECT_EQ(ReadFile(out_), "old");
  // Nothing but the pipe and the untouched target is left in the folder.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(pipe.parent_path())) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"in.gz", "out.bin"}));
}

}  // namespace
}  // namespace veliro
