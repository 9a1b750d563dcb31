#pragma once
// Readers of the command languages' arguments. Each consumes from the front of the remaining text
// (`rest`), so a parser reads its arguments one after the other.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veliro {

// One argument: blanks trimmed from both ends of `rest`, then either the text between a leading
// apostrophe and the next one (may be empty; there is no escape), or the text up to the next space
// or tab, which is consumed with it. nullopt when nothing is left, an apostrophe is not closed or
// the argument is empty.
std::optional<std::string> ReadArgument(std::string_view& rest);

// One option of "run": blanks trimmed, then the text up to the first space, tab, colon or opening
// parenthesis; the separator stays in `rest`. Empty when there is no option.
std::string ReadOption(std::string_view& rest);

// The lists' number reading: every character's code minus '0' is added to ten times the value,
// with no sign, no check of the characters and wrapping at 32 bits. Servers rely on nothing else,
// so "01" reads 1 and "1a" reads 59.
std::uint32_t ReadPlainDecimal(std::string_view digits) noexcept;

// Trims spaces and tabs only (CR and LF are part of the text for this trim).
std::string_view TrimSpacesAndTabs(std::string_view text) noexcept;

// Splits the text before its first space or tab from the rest (which is trimmed of spaces and
// tabs); leading spaces and tabs are skipped first.
struct KeywordSplit {
  std::string_view keyword;
  std::string_view arguments;
};
KeywordSplit SplitKeyword(std::string_view line) noexcept;

}  // namespace veliro
