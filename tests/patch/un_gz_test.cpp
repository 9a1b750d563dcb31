// Decoding the patch server's gzip files.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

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

}  // namespace
}  // namespace veliro
