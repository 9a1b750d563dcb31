#pragma once
// The pieces of the game start that are pure text: the game's command line, the address of the
// server state query and the verdict of its answer.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veliro {

// The class library's tokenizer: skips leading delimiters from `position`, returns the text up to
// the next delimiter and moves `position` past it; returns an empty token and sets `position` to
// -1 when nothing is left.
std::string TokenizeNext(std::string_view text, std::string_view delimiters, int& position);

// The tokens of a portal argument part as the "401107" game takes them: the part after the first
// "?" (all of it when there is none), its first token ending at the first "&", every further
// token at the next ":".
std::vector<std::string> PortalArgumentTokens(std::string_view argumentPart);

// The game's command line. The executable path is quoted when it holds a blank, so that a folder
// such as "C:\Program Files" cannot start a different program. With launch arguments: for the
// configuration's game code "401107", " /real" and each portal token after a blank; for any other
// code, a blank and the launch arguments, with every "/R" of the line turned into "/T".
std::string BuildGameCommandLine(std::string_view executePath, std::string_view launchArgs,
                                 std::string_view configGameCode, std::string_view argumentPart);

// "%s/shutdown/%s/%s%s/%s/%s": the page URL's base (the URL without its last three
// "/"-separated parts), the account token (first word of the launch arguments without "/i:" and
// quotes), the game code, the tail (the page URL's last part with its "/"), the "r" value (second
// word without "/r:") and the flag (third word without "/").
std::string ServerStateUrl(std::string_view launchArgs, std::string_view pageUrl,
                           std::string_view gameCode);

// The message number that forbids a start (145 to 148), from the answer's fields 3 to 6 ("^"
// separated, empty fields skipped): the first such field that does not contain "pass". nullopt
// when play is allowed.
std::optional<int> ServerStateVerdict(std::string_view answer);

}  // namespace veliro
