/*
 * Tokenizers for the patch languages' command lines. ReadArgument and ReadOption trim a view the
 * caller holds and consume from its front, so repeated calls walk a line left to right.
 * SplitKeyword first separates a line's command word from its argument text.
 */
#include "patch/argument_reader.h"

#include "platform/text.h"

namespace veliro {

namespace {

constexpr std::string_view kSpaceOrTab = " \t";
constexpr std::string_view kOptionSeparators = " \t:(";

}  // namespace

std::optional<std::string> ReadArgument(std::string_view& rest) {
  rest = host::TrimWhitespace(rest);
  if (rest.empty()) return std::nullopt;
  // Quoted form: for "'my file' next" the argument is "my file", and `rest` becomes " next", which
  // the next call trims.
  if (rest.front() == '\'') {
    const auto closing = rest.find('\'', 1);
    if (closing == std::string_view::npos) return std::nullopt;
    std::string argument(rest.substr(1, closing - 1));
    rest.remove_prefix(closing + 1);
    return argument;
  }
  // Unquoted form: for "abc def" the argument is "abc" and `rest` is "def"; with no blank, the
  // whole text is taken and `rest` is emptied.
  const auto end = rest.find_first_of(kSpaceOrTab);
  std::string argument(rest.substr(0, end));
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  if (argument.empty()) return std::nullopt;
  return argument;
}

std::string ReadOption(std::string_view& rest) {
  rest = host::TrimWhitespace(rest);
  const auto end = rest.find_first_of(kOptionSeparators);
  std::string option(rest.substr(0, end));
  // Unlike ReadArgument, the separator is not skipped, so for "name:5" the caller gets "name" and
  // `rest` is still ":5".
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  return option;
}

std::uint32_t ReadPlainDecimal(std::string_view digits) noexcept {
  std::uint32_t value = 0;
  for (const char c : digits) {
    value = value * 10u + static_cast<std::uint32_t>(static_cast<unsigned char>(c) - '0');
  }
  return value;
}

std::string_view TrimSpacesAndTabs(std::string_view text) noexcept {
  const auto first = text.find_first_not_of(kSpaceOrTab);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kSpaceOrTab);
  return text.substr(first, last - first + 1);
}

KeywordSplit SplitKeyword(std::string_view line) noexcept {
  const auto start = line.find_first_not_of(kSpaceOrTab);
  if (start == std::string_view::npos) return {};
  line.remove_prefix(start);
  const auto end = line.find_first_of(kSpaceOrTab);
  // A line with no blank after its keyword has no arguments.
  if (end == std::string_view::npos) return {line, {}};
  return {line.substr(0, end), TrimSpacesAndTabs(line.substr(end + 1))};
}

}  // namespace veliro
