#pragma once
// Code page 437, the character set of ZIP entry names that are not flagged as UTF-8.

#include <string>
#include <string_view>

namespace veliro {

// Decodes code page 437 bytes to UTF-8. Every byte has a character, so this never fails.
std::string Cp437ToUtf8(std::string_view bytes);

}  // namespace veliro
