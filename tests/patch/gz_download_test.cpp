// "gz" lines end to end: the compressed file fetched from a server, decoded and re-timed.

#include <gtest/gtest.h>

#include "patch/command_gz_file.h"
#include "patch/patch_command_parser.h"
#include "platform/files.h"
#include "patch_fixture.h"
#include "support/http_fault_server.h"
#include "support/recording_progress.h"

namespace veliro {
namespace {

using test::ScriptedReply;

class GzDownloadTest : public test::PatchFixture {
 protected:
  GzDownloadTest() {
    MacroTable macros;
    macros.Add("InstallPath", installFolder_);
    macros.Add("InstallUrl", server_.Url("/patch"));
    macros_ = macros;
  }
  std::unique_ptr<CPatchCommand> Line(std::string_view line) {
    return CreatePatchListCommand(line, macros_);
  }
  test::HttpFaultServer server_;
  test::RecordingProgress handler_;
  JobContext context_{&handler_, {}};
};

TEST_F(GzDownloadTest, FetchesDecodesAndRetimesBesideTheTarget) {
  const std::string content(50000, 'w');
  const std::string compressed = test::GzipMember(content);
  server_.Script("/patch/data/world.pak.gz", ScriptedReply::Ok(compressed));
  PlaceFile("data\\world.pak", "old", test::Time(2001, 1, 1, 0, 0, 0));
  auto command = Line("gz 2014-11-05 09:30:12 50000 " + std::to_string(compressed.size()) +
                      " data\\world.pak");
  ASSERT_TRUE(command);
  ASSERT_EQ(command->NeedUpdate(), 1);

  EXPECT_EQ(command->Execute(context_), 1);
  EXPECT_EQ(ReadFile(InstallPath("data\\world.pak")), content);
  EXPECT_EQ(command->NeedUpdate(), 0);
  EXPECT_EQ(NamesIn(InstallPath("data")), std::vector<std::string>{"world.pak"});
  EXPECT_EQ(handler_.m_strItem, "world.pak");
  EXPECT_EQ(handler_.m_nStepTotal, compressed.size());
  EXPECT_EQ(handler_.m_nStepDone, compressed.size());
  EXPECT_EQ(handler_.m_nCompleted, compressed.size());
}

TEST_F(GzDownloadTest, ACorruptDownloadFailsAndKeepsBothFiles) {
  std::string compressed = test::GzipMember(std::string(5000, 'c'));
  compressed[compressed.size() - 5] ^= 0x33;   // CRC of the trailer
  server_.Script("/patch/a.bin.gz", ScriptedReply::Ok(compressed));
  PlaceFile("a.bin", "old", test::Time(2001, 1, 1, 0, 0, 0));
  auto command = Line("gz 2014-11-05 09:30:12 5000 10 a.bin");
  EXPECT_EQ(command->Execute(context_), 0);
  EXPECT_EQ(ReadFile(InstallPath("a.bin")), "old");
  EXPECT_EQ(ReadFile(InstallPath("a.bin.gz")), compressed);
}

TEST_F(GzDownloadTest, AMissingFileOnTheServerFails) {
  auto command = Line("gz 2014-11-05 09:30:12 5 5 missing.bin");
  EXPECT_EQ(command->Execute({}), 0);
  EXPECT_FALSE(host::PathExists(InstallPath("missing.bin")));
}

}  // namespace
}  // namespace veliro
