#pragma once
// Text conversions between the launcher's UTF-8 strings and the UTF-16 of file formats and
// module boundaries, and cutting text to a fixed capacity without splitting a character.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace host {

bool IsValidUtf8(std::string_view text) noexcept;

// Strict conversions: nullopt when the input is not well-formed (invalid UTF-8, lone surrogates).
std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8);
std::optional<std::string> Utf16ToUtf8(std::u16string_view utf16);

// Lenient conversions for text that must be shown or logged whatever it holds: every ill-formed
// sequence becomes U+FFFD.
std::u16string Utf8ToUtf16Lossy(std::string_view utf8);
std::string Utf16ToUtf8Lossy(std::u16string_view utf16);

// Reads UTF-16LE bytes (no byte-order mark expected; an odd last byte is dropped).
std::u16string Utf16LeBytesToString(std::string_view bytes);
// Writes UTF-16LE bytes without a byte-order mark.
std::string StringToUtf16LeBytes(std::u16string_view text);

inline constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Length of a UTF-8 string in UTF-16 code units, the unit of the Windows buffer capacities.
std::size_t Utf16Length(std::string_view utf8) noexcept;

// The longest prefix of `utf8` that fits in `maxUnits` UTF-16 code units, ending on a character
// boundary. Invalid bytes count as one unit each.
std::string_view CutToUtf16Units(std::string_view utf8, std::size_t maxUnits) noexcept;

// What a Windows buffer of `capacity` characters receives: at most capacity - 1 units of text
// (room is kept for the terminating NUL); an empty string for a capacity of 0.
std::string_view FitToBuffer(std::string_view utf8, std::size_t capacity) noexcept;

// ASCII-only case folding and comparison, as the launcher's keys and names need.
std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b) noexcept;
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) noexcept;

// Blank characters as the C library's isspace counts them in the "C" locale.
std::string_view TrimWhitespace(std::string_view text) noexcept;

}  // namespace host
