// The file commands: when a file needs an update, and what "file" and "gz" do to it.

#include <gtest/gtest.h>

#include "patch/command_file.h"
#include "patch/command_gz_file.h"
#include "patch/file_preparation.h"
#include "platform/files.h"
#include "patch_fixture.h"

namespace veliro {
namespace {

using test::PatchFixture;
using test::Time;

TEST(CompareListTime, OneSecondToleranceInOneDirection) {
  const auto t = [](int h, int m, int s) { return Time(2014, 11, 5, h, m, s); };
  struct Case {
    SYSTEMTIME list;
    SYSTEMTIME file;
    int order;
  };
  const Case cases[] = {
      {t(10, 0, 0), t(10, 0, 0), 0},
      {t(10, 0, 0), t(10, 0, 1), 0},  // the file one second ahead is the same
      {t(10, 0, 0), t(10, 0, 2), -1},
      {t(10, 0, 0), t(9, 59, 59), 1},   // the file one second behind differs
      {t(10, 0, 30), t(10, 0, 29), 1},  // ... also within one minute, where the seconds decide
      {t(12, 0, 59), t(12, 1, 0), -1},  // the minutes decide first
      {Time(2015, 1, 1, 0, 0, 0), Time(2014, 12, 31, 23, 59, 59), 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareListTime(c.list, c.file), c.order)
        << FormatSystemTime(c.list) << " vs " << FormatSystemTime(c.file);
  }
}

class FileCommandTest : public PatchFixture {
 protected:
  CCommandFile Command(std::uint64_t size, CompareMode timeMode, CompareMode sizeMode,
                       const SYSTEMTIME& listTime = kListTime) const {
    return CCommandFile({InstallPath("Patch\\a.bin"), InstallPath("a.bin"), "http://x/a.bin"},
                        listTime, size, timeMode, sizeMode);
  }
  static constexpr SYSTEMTIME kListTime{2014, 11, 0, 5, 10, 0, 0, 0};
};

TEST_F(FileCommandTest, DecisionTable) {
  struct Row {
    const char* what;
    std::uint64_t fileSize;
    SYSTEMTIME fileTime;
    std::uint64_t listSize;
    CompareMode sizeMode;
    CompareMode timeMode;
    int needUpdate;
    SYSTEMTIME listTime = kListTime;
  };
  const auto at = [](int h, int m, int s) { return Time(2014, 11, 5, h, m, s); };
  const Row rows[] = {
      {"SNE, sizes differ", 101, at(10, 0, 0), 100, CMP_SNE, CMP_NT, 1},
      {"SNE, sizes differ, times same", 99, at(10, 0, 0), 100, CMP_SNE, CMP_TNE, 1},
      {"SNE, same size and time", 100, at(10, 0, 0), 100, CMP_SNE, CMP_TNE, 0},
      {"SG, file larger", 150, at(10, 0, 0), 100, CMP_SG, CMP_NT, 0},
      {"SG, list larger", 50, at(10, 0, 0), 100, CMP_SG, CMP_NT, 1},
      {"NS, sizes differ", 50, at(10, 0, 0), 100, CMP_NS, CMP_NT, 0},
      {"TNE, file one second ahead", 100, at(10, 0, 1), 100, CMP_SNE, CMP_TNE, 0},
      {"TNE, file two seconds ahead", 100, at(10, 0, 2), 100, CMP_SNE, CMP_TNE, 1},
      {"TNE, file one second behind", 100, at(9, 59, 59), 100, CMP_SNE, CMP_TNE, 1},
      {"TNE, file one second behind in the same minute", 100, at(10, 0, 29), 100, CMP_SNE, CMP_TNE, 1,
       at(10, 0, 30)},
      {"TG, list later", 100, at(9, 59, 59), 100, CMP_NS, CMP_TG, 1},
      {"TG, list earlier", 100, at(10, 0, 30), 100, CMP_NS, CMP_TG, 0},
      {"TG, file one second ahead", 100, at(10, 0, 1), 100, CMP_NS, CMP_TG, 0},
      {"TG, file one second behind in the same minute", 100, at(10, 0, 29), 100, CMP_NS, CMP_TG, 1,
       at(10, 0, 30)},
      {"NT, times differ", 100, at(23, 0, 0), 100, CMP_SNE, CMP_NT, 0},
  };
  for (const auto& row : rows) {
    PlaceFile("a.bin", std::string(row.fileSize, 'x'), row.fileTime);
    auto command = Command(row.listSize, row.timeMode, row.sizeMode, row.listTime);
    EXPECT_EQ(command.NeedUpdate(), row.needUpdate) << row.what;
  }
}

TEST_F(FileCommandTest, MinutesDecideBeforeTheTolerance) {
  PlaceFile("a.bin", "x", Time(2014, 11, 5, 12, 1, 0));
  auto tne = Command(1, CMP_TNE, CMP_SNE, Time(2014, 11, 5, 12, 0, 59));
  auto tg = Command(1, CMP_TG, CMP_SNE, Time(2014, 11, 5, 12, 0, 59));
  EXPECT_EQ(tne.NeedUpdate(), 1);
  EXPECT_EQ(tg.NeedUpdate(), 0);
}

TEST_F(FileCommandTest, ExistenceComesBeforeTheEnabledFlag) {
  auto command = Command(100, CMP_TNE, CMP_SNE);
  command.SetEnabled(0);
  EXPECT_EQ(command.NeedUpdate(), 1);  // missing
  PlaceFile("a.bin", "wrong size", Time(2001, 1, 1, 0, 0, 0));
  EXPECT_EQ(command.NeedUpdate(), 0);  // present and disabled
  host::CreateDirectories(InstallPath("folder.bin"));
  auto folder = CCommandFile({"", InstallPath("folder.bin"), ""}, kListTime, 0, CMP_NT, CMP_NS);
  EXPECT_EQ(folder.NeedUpdate(), 1);  // a folder is no file
}

TEST_F(FileCommandTest, FileCommandRetimesAnExistingTarget) {
  const std::string path = PlaceFile("bin\\client.cfg", "cfg", Time(2001, 1, 1, 0, 0, 0));
  host::SetFileAttributes(path, host::FILE_ATTRIBUTE_READONLY);
  CCommandFile command({"", path, ""}, kListTime, 3, CMP_TNE, CMP_SNE);
  ASSERT_EQ(command.NeedUpdate(), 1);
  EXPECT_EQ(command.Execute({}), 1);
  EXPECT_EQ(command.NeedUpdate(), 0);
  EXPECT_EQ(ReadFile(path), "cfg");
  EXPECT_EQ(host::GetFileAttributes(path) & host::FILE_ATTRIBUTE_READONLY, 0u);

  CCommandFile missing({"", InstallPath("new\\deep\\x.cfg"), ""}, kListTime, 3, CMP_TNE, CMP_SNE);
  EXPECT_EQ(missing.Execute({}), 1);
  EXPECT_TRUE(host::IsDirectory(InstallPath("new\\deep")));
  EXPECT_FALSE(host::PathExists(InstallPath("new\\deep\\x.cfg")));
  EXPECT_EQ(missing.NeedUpdate(), 1);
}

TEST_F(FileCommandTest, GzipCommandDecodesNextToTheTargetAndRetimesIt) {
  const std::string target = PlaceFile("data\\world.pak", "old content", Time(2001, 1, 1, 0, 0, 0));
  const std::string newContent = "new content of the world";
  const std::string compressed = target + ".gz";
  ASSERT_TRUE(host::ReplaceFileContent(compressed, test::GzipMember(newContent)));
  CCommandGZFile command({InstallPath("Patch\\data\\world.pak"), target, "http://x/world.pak"},
                         kListTime, newContent.size(), 10, CMP_TNE, CMP_SNE);
  ASSERT_EQ(command.NeedUpdate(), 1);

  EXPECT_EQ(command.InstallDownloaded(compressed, {}), 1);
  EXPECT_EQ(ReadFile(target), newContent);
  EXPECT_FALSE(host::PathExists(compressed));
  EXPECT_EQ(command.NeedUpdate(), 0);
  EXPECT_EQ(NamesIn(InstallPath("data")), std::vector<std::string>{"world.pak"});
}

TEST_F(FileCommandTest, GzipCommandKeepsTheOldFileWhenDecodingFails) {
  const std::string target = PlaceFile("data\\world.pak", "old content", Time(2001, 1, 1, 0, 0, 0));
  std::string broken = test::GzipMember(std::string(5000, 'n'));
  broken.resize(broken.size() / 2);
  const std::string compressed = target + ".gz";
  ASSERT_TRUE(host::ReplaceFileContent(compressed, broken));
  CCommandGZFile command({InstallPath("Patch\\data\\world.pak"), target, "http://x/world.pak"},
                         kListTime, 5000, broken.size(), CMP_TNE, CMP_SNE);

  EXPECT_EQ(command.InstallDownloaded(compressed, {}), 0);
  EXPECT_EQ(ReadFile(target), "old content");
  EXPECT_EQ(ReadFile(compressed), broken);  // kept for inspection
  EXPECT_EQ(NamesIn(InstallPath("data")), (std::vector<std::string>{"world.pak", "world.pak.gz"}));
}

TEST(DisplayedFileName, LastComponentWithoutGzSuffix) {
  EXPECT_EQ(DisplayedFileName("http://patch.example/veliro/data\\world.pak.gz"), "world.pak");
  EXPECT_EQ(DisplayedFileName("http://patch.example/a.gz.txt"), "a.gz.txt");
  EXPECT_EQ(DisplayedFileName("C:plain.gz"), "plain");
}

TEST_F(FileCommandTest, FolderPathAndReadOnlyHelpers) {
  EXPECT_TRUE(CreateFolderPath(InstallPath("one\\two\\three")));
  EXPECT_TRUE(host::IsDirectory(InstallPath("one\\two\\three")));
  EXPECT_FALSE(CreateFolderPath(InstallPath("one\\two\\three")));  // the last step exists

  const std::string path = PlaceFile("ro.txt", "x", Time(2010, 5, 6, 7, 8, 9));
  EXPECT_TRUE(ClearReadOnly(path));  // not read-only: nothing to do
  host::SetFileAttributes(path, host::FILE_ATTRIBUTE_READONLY | host::FILE_ATTRIBUTE_HIDDEN);
  const auto before = host::GetFileTimes(path);
  EXPECT_TRUE(ClearReadOnly(path));
  EXPECT_EQ(
      host::GetFileAttributes(path) & (host::FILE_ATTRIBUTE_READONLY | host::FILE_ATTRIBUTE_HIDDEN),
      host::FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(host::GetFileTimes(path)->lastWrite, before->lastWrite);
  EXPECT_FALSE(ClearReadOnly(InstallPath("missing.txt")));
  EXPECT_FALSE(ClearReadOnly("C:\\" + std::string(260, 'a')));
}

}  // namespace
}  // namespace veliro
