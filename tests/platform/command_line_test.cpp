/*
 * Checks that SplitCommandLine breaks a command line into arguments by the Windows rules for
 * blanks, quotes and backslashes. It also checks that JoinCommandLine builds a line that splits
 * back into exactly the arguments it was given.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SplitCase {
  const char* line;
  std::vector<std::string> arguments;
};

TEST(CommandLine, SplitsByWindowsQuotingRules) {
  // Each row pairs a line with the arguments expected from it. Lines of blanks alone give no
  // argument, a pair of quotes gives one empty argument, and an unclosed quote runs to the end of
  // the line.
  const SplitCase cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"a b\tc", {"a", "b", "c"}},
      {"  lead  trail  ", {"lead", "trail"}},
      {R"("C:\Program Files\Veliro\game.exe" /real x)",
       {R"(C:\Program Files\Veliro\game.exe)", "/real", "x"}},
      {R"(a"b c"d)", {"ab cd"}},
      {R"("" x "")", {"", "x", ""}},
      {R"(a\\b c\d)", {R"(a\\b)", R"(c\d)"}},  // backslashes alone are literal
      {R"(a\"b)", {R"(a"b)"}},                 // odd count: literal quote
      {R"(a\\"b c")", {R"(a\b c)"}},           // even count: quote toggles
      {R"(a\\\"b)", {R"(a\"b)"}},
      {R"("ends with backslash\\" next)", {R"(ends with backslash\)", "next"}},
      {R"("say ""hi""")", {R"(say "hi")"}},  // "" inside quotes is one quote
      {R"(/i:"token value" /r:1234567 /m:"P")", {"/i:token value", "/r:1234567", "/m:P"}},
      {R"("unterminated quote)", {"unterminated quote"}},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(host::SplitCommandLine(c.line), c.arguments) << "line: " << c.line;
  }
}

// The arguments cover the hard cases for joining: empty ones, blanks, a lone tab, embedded quotes
// and trailing backslashes. The last QuoteArgument check shows that trailing backslashes are
// doubled before the closing quote that a blank makes necessary.
TEST(CommandLine, JoinedArgumentsSplitBackUnchanged) {
  const std::vector<std::string> arguments = {
      "plain",          "",    "with blank",        R"(C:\path\)",    R"(C:\with blank\)",
      R"(quote"inside)", "\t", R"(\\server\share)", R"(back\"slash)", R"(trailing\\)"};
  const std::string line = host::JoinCommandLine(arguments);
  EXPECT_EQ(host::SplitCommandLine(line), arguments) << line;
  EXPECT_EQ(host::QuoteArgument("plain"), "plain");
  EXPECT_EQ(host::QuoteArgument(R"(C:\with blank\)"), R"("C:\with blank\\")");
}

}  // namespace
