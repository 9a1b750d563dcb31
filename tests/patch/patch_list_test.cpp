// Reading a patch or check list into the commands that still have work.

#include <gtest/gtest.h>

#include "patch/command_file.h"
#include "patch/patch_list.h"
#include "platform/files.h"
#include "patch_fixture.h"

namespace veliro {
namespace {

using test::Time;

class PatchListTest : public test::PatchFixture {
 protected:
  std::vector<std::string> Load(std::string_view text, bool skipArchives = false,
                                std::string_view gameCode = "201103") {
    EXPECT_TRUE(host::ReplaceFileContent(listPath_, text));
    list_.RemoveAll();
    EXPECT_TRUE(list_.Load(listPath_, total_, macros_, skipArchives, gameCode));
    std::vector<std::string> paths;
    for (const auto& command : list_) {
      std::string path;
      command->GetPath(path);
      paths.push_back(path.substr(installFolder_.size() + 1));
    }
    return paths;
  }
  const std::string listPath_ = "C:\\list.txt";
  CPatchList list_;
  std::uint64_t total_ = 99;
};

TEST_F(PatchListTest, KeepsOnlyCommandsWithWorkAndSumsTheirSizes) {
  PlaceFile("bin\\client.cfg", std::string(10, 'c'), Time(2014, 11, 5, 9, 30, 0));
  PlaceFile("bin\\old_tool.exe", "x", Time(2014, 11, 5, 9, 30, 0));
  const auto paths = Load(
      "; comment\r\n"
      "file 2014/11/05 09:30:00 10 bin\\client.cfg /tg\r\n"       // up to date: dropped
      "file 2014/11/05 09:30:00 11 bin\\client.cfg\r\n"           // size differs: kept
      "gz 2014-11-05 09:30:12 5000 1200 data\\world.pak /ns\r\n"  // missing: kept
      "del bin\\old_tool.exe\r\n"
      "del bin\\gone.exe\r\n"                                     // "del" stays anyway
      "rmdir 'data\\old maps'\r\n"
      "dir data\\cache\r\n"                                       // dropped
      "del ..\\outside.txt\r\n");                                 // refused
  EXPECT_EQ(paths, (std::vector<std::string>{"bin\\client.cfg", "data\\world.pak",
                                             "bin\\old_tool.exe", "bin\\gone.exe",
                                             "data\\old maps"}));
  EXPECT_EQ(total_, 11u + 5000u + 1200u);
}

TEST_F(PatchListTest, OnlyDeleteLinesGiveNoTotal) {
  EXPECT_EQ(Load("del a.txt\ndel b.txt\n"), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(total_, 0u);
}

TEST_F(PatchListTest, GameCode300146KeepsItsRuntimeLibraries) {
  PlaceFile("Bin32\\msvcp100.dll", "present with another size", Time(2001, 1, 1, 0, 0, 0));
  const char* list =
      "file 2014/11/05 09:30:00 10 Bin32\\DbgHelp.dll\n"
      "file 2014/11/05 09:30:00 10 Bin32\\msvcp100.dll\n"
      "file 2014/11/05 09:30:00 10 Bin32\\other.dll\n";
  // The missing DbgHelp.dll is listed disabled; the present msvcp100.dll needs nothing.
  EXPECT_EQ(Load(list, false, "300146"),
            (std::vector<std::string>{"Bin32\\DbgHelp.dll", "Bin32\\other.dll"}));
  EXPECT_EQ(list_.GetAt(0)->IsEnabled(), 0);
  EXPECT_EQ(list_.GetAt(1)->IsEnabled(), 1);

  EXPECT_EQ(Load(list, false, "401107").size(), 3u);
  EXPECT_EQ(list_.GetAt(0)->IsEnabled(), 1);
}

TEST_F(PatchListTest, ArchiveSkippingIsCaseSensitive) {
  const char* list =
      "gz 2014/11/05 09:30:00 1 1 data\\Textures.dat\n"
      "gz 2014/11/05 09:30:00 1 1 Patch\\Patch_0012.dat\n"
      "gz 2014/11/05 09:30:00 1 1 data\\textures.dat\n"
      "gz 2014/11/05 09:30:00 1 1 data\\Textures.pak\n"
      "file 2014/11/05 09:30:00 1 Bin32\\DbgHelp.dll\n";
  EXPECT_EQ(Load(list, true, "300146"),
            (std::vector<std::string>{"data\\textures.dat", "data\\Textures.pak",
                                      "Bin32\\DbgHelp.dll"}));
  EXPECT_EQ(list_.GetAt(2)->IsEnabled(), 1);   // skipping leaves the flag alone
  EXPECT_EQ(Load(list, false).size(), 5u);
}

TEST_F(PatchListTest, LinesAreReadWhole) {
  // 259 characters of three UTF-8 bytes each: a path the format allows, on a line of 781 bytes.
  std::string longName;
  for (int i = 0; i < 259; ++i) longName += "\xea\xb0\x80";
  const std::string overLong = "del " + std::string(5000, 'x') + "\n";
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {"a long comment's end is no command", "; " + std::string(777, 'x') + "del tail.txt\n", {}},
      {"a long path stays whole", "del " + longName + "\r\ndel next.txt\n",
       {longName, "next.txt"}},
      {"an over-long line is skipped whole", overLong + "del next.txt\n", {"next.txt"}},
      {"text ends at a NUL byte", std::string("del ..\0\\x\ndel a.txt\0b\n", 22),
       {"a.txt"}},
      {"the last line needs no break", "del a.txt\ndel b.txt", {"a.txt", "b.txt"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Load(c.text), c.paths) << c.what;
}

TEST_F(PatchListTest, AMissingListFails) {
  std::uint64_t total = 7;
  EXPECT_FALSE(list_.Load("C:\\no-list.txt", total, macros_, false, ""));
  EXPECT_EQ(total, 0u);
}

}  // namespace
}  // namespace veliro
