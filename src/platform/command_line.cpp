/*
 * Splits a Windows command line into arguments and quotes arguments back into one line.
 * SplitCommandLine walks the text once. It tracks whether it is inside a quoted run and counts
 * backslash runs to decide what a following quote means. QuoteArgument applies the inverse
 * escaping, and JoinCommandLine applies it to each argument.
 */
#include "platform/command_line.h"

namespace host {

namespace {

bool IsBlank(char c) noexcept { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
  std::vector<std::string> arguments;
  std::size_t i = 0;
  const std::size_t n = commandLine.size();
  while (true) {
    while (i < n && IsBlank(commandLine[i])) ++i;
    if (i >= n) break;

    std::string argument;
    bool quoted = false;
    while (i < n && (quoted || !IsBlank(commandLine[i]))) {
      const char c = commandLine[i];
      if (c == '\\') {
        // Backslashes are counted as a run because their meaning depends on what follows. Three
        // then a quote give one backslash and a literal quote. Four then a quote give two
        // backslashes, and the quote toggles quoting. Three then a letter stay three.
        std::size_t backslashes = 0;
        while (i < n && commandLine[i] == '\\') {
          ++backslashes;
          ++i;
        }
        if (i < n && commandLine[i] == '"') {
          argument.append(backslashes / 2, '\\');
          if (backslashes % 2 == 1) {
            argument.push_back('"');
            ++i;
          }
          // An even count leaves the quote to toggle quoting on the next pass.
        } else {
          argument.append(backslashes, '\\');
        }
      } else if (c == '"') {
        // Checked only inside a quoted run. Outside one, "" toggles quoting twice, so a lone ""
        // yields an empty argument.
        if (quoted && i + 1 < n && commandLine[i + 1] == '"') {
          // "" inside a quoted run stands for one quote, and the run goes on.
          argument.push_back('"');
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        argument.push_back(c);
        ++i;
      }
    }
    // An argument is pushed even when empty, which is how a quoted empty string survives the
    // split.
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

std::string QuoteArgument(std::string_view argument) {
  // Backslashes alone need no quoting, because outside quotes they are literal.
  const bool needsQuotes =
      argument.empty() || argument.find_first_of(" \t\"") != std::string_view::npos;
  if (!needsQuotes) return std::string(argument);

  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      // Each backslash before a quote is doubled, and one more escapes the quote, so a\"b becomes
      // "a\\\"b".
      quoted.append(backslashes * 2 + 1, '\\');
    } else {
      quoted.append(backslashes, '\\');
    }
    backslashes = 0;
    quoted.push_back(c);
  }
  // Backslashes before the closing quote must not escape it.
  quoted.append(backslashes * 2, '\\');
  quoted.push_back('"');
  return quoted;
}

std::string JoinCommandLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line.push_back(' ');
    line += QuoteArgument(argument);
  }
  return line;
}

}  // namespace host
