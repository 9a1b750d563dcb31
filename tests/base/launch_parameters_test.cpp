/*
 * Checks three parsers of launcher input. ParseLaunchParameters splits a comma-separated string
 * into launch arguments, game code and config URL, and reports an error when the field count isn't
 * three. HasPortalMarker looks for marker text in a command line. ReadLauncherType reads
 * LauncherType.ini from a folder and falls back to LAUNCHER_KORU.
 */
#include "base/launch_parameters.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace veliro {
namespace {

// Holds the expected error together with the fields. When parsing fails, the fields read so far
// are still compared, so partial results are part of the contract.
struct ParseCase {
  const char* parameters;
  LaunchParameterError error;
  const char* launchArgs;
  const char* gameCode;
  const char* configUrl;
};

TEST(LaunchParameters, ParsesThreeFieldsAndRejectsOtherCounts) {
  const ParseCase cases[] = {
      // Two commas: three fields, the last two trimmed, the first as given.
      {R"(/i:"tok" /r:1234567 /O, 401107, https://cdn.example/launcherdata/live/config_live.ini)",
       LaunchParameterError::None, R"(/i:"tok" /r:1234567 /O)", "401107",
       "https://cdn.example/launcherdata/live/config_live.ini"},
      {"  args ,\t201113\t,  http://x/c.ini  ", LaunchParameterError::None, "args ", "201113",
       "http://x/c.ini"},
      // One comma: not enough fields.
      {"args, 401107", LaunchParameterError::TooFewFields, "args", "", ""},
      {"no commas at all", LaunchParameterError::TooFewFields, "", "", ""},
      {"", LaunchParameterError::TooFewFields, "", "", ""},
      // Three commas: too many fields.
      {"a, 401107, http://x/c.ini, extra", LaunchParameterError::TooManyFields, "a", "401107", ""},
      // A first field that recurs with a comma is removed there too, shortening what follows.
      {"ab, 401107, http://x/ab,c.ini", LaunchParameterError::None, "ab", "401107",
       "http://x/c.ini"},
      {"ab, 40ab, http://x/c.ini", LaunchParameterError::TooFewFields, "ab", "", ""},
      {"x, x, y", LaunchParameterError::TooFewFields, "x", "", ""},
  };
  for (const ParseCase& c : cases) {
    // Labels any failure inside the loop with the input string that caused it.
    SCOPED_TRACE(c.parameters);
    const LaunchParameterParse parse = ParseLaunchParameters(c.parameters);
    EXPECT_EQ(parse.error, c.error);
    EXPECT_EQ(parse.fields.launchArgs, c.launchArgs);
    EXPECT_EQ(parse.fields.gameCode, c.gameCode);
    EXPECT_EQ(parse.fields.configUrl, c.configUrl);
  }
}

// The cases show a match on "POD" or on lowercase "veliro-sea" anywhere in the line, and no match
// for other letter cases or an empty line.
TEST(LaunchParameters, PortalMarkerIsACaseSensitiveSubstring) {
  const std::pair<const char*, bool> cases[] = {
      {"POD", true},
      {"pod", false},
      {"veliro-sea://launch?id=1&x:y", true},
      {"https://portal.example/veliro-sea/start", true},
      {"VELIRO-SEA", false},
      {"", false},
      {"--LinePODstart", true},
  };
  for (const auto& [commandLine, expected] : cases) {
    EXPECT_EQ(HasPortalMarker(commandLine), expected) << commandLine;
  }
}

// Only Version=LinePOD, with that exact case and under [Launcher], selects LAUNCHER_LINEPOD; a
// lowercase value, an empty value, another key or another section all give LAUNCHER_KORU.
TEST(LaunchParameters, LauncherTypeIniSelectsTheChannel) {
  const std::pair<const char*, LAUNCHER_TYPE> cases[] = {
      {"[Launcher]\r\nVersion=LinePOD\r\n", LAUNCHER_LINEPOD},
      {"[Launcher]\r\nVersion=linepod\r\n", LAUNCHER_KORU},
      {"[Launcher]\r\nVersion=\r\n", LAUNCHER_KORU},
      {"[Launcher]\r\nOther=LinePOD\r\n", LAUNCHER_KORU},
      {"[Other]\r\nVersion=LinePOD\r\n", LAUNCHER_KORU},
  };
  for (const auto& [content, expected] : cases) {
    // A fresh prefix for each case keeps an earlier case's ini file from being read.
    test::TempPrefix prefix;
    std::filesystem::create_directories(prefix.driveC() / "Launcher");
    {
      // The file is written in binary mode so the CR LF endings reach disk exactly as given.
      std::FILE* file = std::fopen(prefix.Host("C:\\Launcher\\LauncherType.ini").c_str(), "wb");
      ASSERT_NE(file, nullptr);
      std::fputs(content, file);
      std::fclose(file);
    }
    EXPECT_EQ(ReadLauncherType("C:\\Launcher"), expected) << content;
  }
  // A missing folder, like a missing or unmatched ini file, gives LAUNCHER_KORU.
  test::TempPrefix prefix;
  EXPECT_EQ(ReadLauncherType("C:\\NoSuchFolder"), LAUNCHER_KORU);
}

}  // namespace
}  // namespace veliro
