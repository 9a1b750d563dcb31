/*
 * Builds the text of a game start. One tokenizer feeds the portal argument split, the server state
 * address and the reading of the server's answer, and the command line is assembled from the
 * executable path and the launch arguments. The functions keep no state between calls; a
 * TokenizeNext caller carries the position from one call to the next and stops once it turns -1.
 */
#include "app/game_start.h"

#include <algorithm>

#include "base/replace_all.h"

namespace veliro {
namespace {

// Removes every occurrence of `removed`, not just the first.
std::string Without(std::string_view text, std::string_view removed) {
  std::string result(text);
  ReplaceAll(result, removed, "");
  return result;
}

// Cuts the last "/"-separated part off `url` and returns it with its "/"; `url` keeps the rest
// (empty when there is no "/").
std::string CutLastPart(std::string& url) {
  // "a/b/c" returns "/c" and leaves "a/b"; "abc" returns "abc" and leaves "".
  const std::size_t slash = url.rfind('/');
  if (slash == std::string::npos) {
    std::string all = std::move(url);
    url.clear();
    return all;
  }
  std::string tail = url.substr(slash);
  url.resize(slash);
  return tail;
}

}  // namespace

std::string TokenizeNext(std::string_view text, std::string_view delimiters, int& position) {
  // A negative start, or one at or past the end, ends the scan at once.
  if (position < 0 || static_cast<std::size_t>(position) >= text.size()) {
    position = -1;
    return {};
  }
  const std::size_t start = text.find_first_not_of(delimiters, static_cast<std::size_t>(position));
  if (start == std::string_view::npos) {
    position = -1;
    return {};
  }
  std::size_t end = text.find_first_of(delimiters, start);
  if (end == std::string_view::npos) end = text.size();
  // The position may land one past the end, and the next call then returns empty with -1. For
  // "a&&b" with "&": "a" (position 2), then "b" (position 5), then -1.
  position = static_cast<int>(end + 1);
  return std::string(text.substr(start, end - start));
}

std::vector<std::string> PortalArgumentTokens(std::string_view argumentPart) {
  if (const std::size_t query = argumentPart.find('?'); query != std::string_view::npos) {
    argumentPart.remove_prefix(query + 1);
  }
  std::vector<std::string> tokens;
  int position = 0;
  // The position is checked after each call, so the empty token of the final call is never pushed.
  // Only the first token ends at "&": "a&b&c:d" yields "a", "b&c" and "d".
  for (std::string token = TokenizeNext(argumentPart, "&", position); position != -1;
       token = TokenizeNext(argumentPart, ":", position)) {
    tokens.push_back(std::move(token));
  }
  return tokens;
}

std::string BuildGameCommandLine(std::string_view executePath, std::string_view launchArgs,
                                 std::string_view configGameCode, std::string_view argumentPart) {
  std::string commandLine = executePath.find(' ') != std::string_view::npos
                                ? "\"" + std::string(executePath) + "\""
                                : std::string(executePath);
  // Without launch arguments the game gets only its path.
  if (launchArgs.empty()) return commandLine;
  if (configGameCode == "401107") {
    commandLine += " /real";
    for (const std::string& token : PortalArgumentTokens(argumentPart)) {
      commandLine += ' ';
      commandLine += token;
    }
  } else {
    commandLine += ' ';
    commandLine += launchArgs;
    ReplaceAll(commandLine, "/R", "/T");
  }
  return commandLine;
}

std::string ServerStateUrl(std::string_view launchArgs, std::string_view pageUrl,
                           std::string_view gameCode) {
  std::vector<std::string> words;
  int position = 0;
  for (std::string word = TokenizeNext(launchArgs, " ", position); position != -1;
       word = TokenizeNext(launchArgs, " ", position)) {
    words.push_back(std::move(word));
  }
  // Padding to three words turns missing words into empty strings, so the indexing below stays in
  // range.
  words.resize(std::max<std::size_t>(words.size(), 3));
  const std::string token = Without(Without(words[0], "/i:"), "\"");
  const std::string rValue = Without(words[1], "/r:");
  const std::string flag = Without(words[2], "/");

  std::string base(pageUrl);
  // For a page "s/a/b/p" the tail is "/p" and the three cuts leave the base "s", giving
  // "s/shutdown/<token>/<code>/p/<r>/<flag>".
  const std::string tail = CutLastPart(base);
  CutLastPart(base);
  CutLastPart(base);
  return base + "/shutdown/" + token + "/" + std::string(gameCode) + tail + "/" + rValue + "/" + flag;
}

std::optional<int> ServerStateVerdict(std::string_view answer) {
  int position = 0;
  int fieldNumber = 0;
  for (std::string field = TokenizeNext(answer, "^", position); position != -1;
       field = TokenizeNext(answer, "^", position)) {
    ++fieldNumber;
    // Fields 1 and 2 are never checked, and the scan stops past field 6.
    if (fieldNumber < 3) continue;
    if (fieldNumber > 6) break;
    // For "1^2^pass^fail", field 4 is the first without "pass" and gives 146; an answer with fewer
    // than three fields yields nullopt.
    if (field.find("pass") == std::string::npos) return 145 + (fieldNumber - 3);
  }
  return std::nullopt;
}

}  // namespace veliro
