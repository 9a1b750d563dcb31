#pragma once
// Windows command lines as text: split into arguments by the rules every Windows program's
// start-up code applies, and built back from arguments so that the split returns them unchanged.

#include <string>
#include <string_view>
#include <vector>

namespace host {

// Splits a command line by the usual Windows rules: blanks and tabs separate arguments outside
// quotes; a double quote starts or ends a quoted run (its blanks belong to the argument); 2n
// backslashes before a quote become n backslashes and the quote toggles quoting; 2n+1 backslashes
// before a quote become n backslashes and a literal quote; backslashes elsewhere are literal; ""
// inside a quoted run is one literal quote; "" alone is an empty argument.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// Quotes one argument when it needs it (empty, blanks, tabs or quotes), doubling the backslashes
// that precede a quote or the closing quote.
std::string QuoteArgument(std::string_view argument);

// Joins arguments with single blanks, each quoted as QuoteArgument does.
std::string JoinCommandLine(const std::vector<std::string>& arguments);

}  // namespace host
