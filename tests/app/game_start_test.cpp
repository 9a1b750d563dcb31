#include "app/game_start.h"

#include <gtest/gtest.h>

namespace veliro {
namespace {

TEST(GameCommandLine, OtherGameCodesAppendTheArgumentsWithRTurnedIntoT) {
  EXPECT_EQ(BuildGameCommandLine(R"(C:\Game\game.exe)", R"(/i:"tok" /r:1234567 /O /R)", "201113",
                                 "ignored?x"),
            R"(C:\Game\game.exe /i:"tok" /r:1234567 /O /T)");
  // Case-sensitive: "/r" stays.
  EXPECT_EQ(BuildGameCommandLine(R"(C:\G\g.exe)", "/r:1 /Rx", "201103", ""),
            R"(C:\G\g.exe /r:1 /Tx)");
  // No launch arguments: the program alone.
  EXPECT_EQ(BuildGameCommandLine(R"(C:\G\g.exe)", "", "201103", "a?b"), R"(C:\G\g.exe)");
  // A path with blanks is quoted so that it cannot name another program.
  EXPECT_EQ(BuildGameCommandLine(R"(C:\Program Files\G\g.exe)", "/a", "201103", ""),
            R"("C:\Program Files\G\g.exe" /a)");
}

TEST(GameCommandLine, MainGameCodeTakesThePortalTokens) {
  const struct {
    const char* argumentPart;
    const char* expected;
  } cases[] = {
      {"veliro-sea://run?abc&def:ghi:jkl", R"(C:\G\g.exe /real abc def ghi jkl)"},
      // Without "?" the whole argument part is tokenized.
      {"POD&one:two", R"(C:\G\g.exe /real POD one two)"},
      // Only the first "?" counts; after the first token only ":" separates, and empty tokens
      // are skipped.
      {"x?a&&b::c?d", R"(C:\G\g.exe /real a &b c?d)"},
      {"x?", R"(C:\G\g.exe /real)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BuildGameCommandLine(R"(C:\G\g.exe)", "/i:x", "401107", c.argumentPart), c.expected)
        << c.argumentPart;
  }
}

TEST(ServerState, UrlIsBuiltFromThePageAndTheLaunchArguments) {
  EXPECT_EQ(ServerStateUrl(R"(/i:"ab12" /r:1234567 /O /u:7654321 /m:"P")",
                           "https://web.example/launcher/v3/main/index.html", "201113"),
            "https://web.example/launcher/shutdown/ab12/201113/index.html/1234567/O");
  // Missing words leave their parts empty.
  EXPECT_EQ(ServerStateUrl("", "http://h/a/b/c/d", "1"), "http://h/a/shutdown//1/d//");
}

TEST(ServerState, VerdictsComeFromFieldsThreeToSix) {
  const struct {
    const char* answer;
    std::optional<int> verdict;
  } cases[] = {
      {"a^b^pass^pass^pass^pass", std::nullopt},
      {"a^b", std::nullopt},
      {"", std::nullopt},
      {"a^b^night", 145},
      {"a^b^pass^guardian", 146},
      {"a^b^pass^pass^maint^prepare", 147},
      {"a^b^pass^pass^pass^prepare", 148},
      {"a^b^Pass", 145},              // "pass" is case-sensitive
      {"a^^b^^^passport", std::nullopt},  // empty fields are skipped, "passport" contains "pass"
      {"a^b^pass^pass^pass^pass^other", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ServerStateVerdict(c.answer), c.verdict) << c.answer;
  }
}

}  // namespace
}  // namespace veliro
