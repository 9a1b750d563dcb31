#pragma once
// The Windows-view name of a ZIP entry.

#include <cstdint>
#include <string>
#include <string_view>

namespace veliro {

// Decodes a stored entry name: UTF-8 when it is flagged as such or is valid UTF-8 anyway (an
// ill-formed flagged name keeps its valid characters), else code page 437. Both "/" and "\"
// separate folders; the result uses "\".
std::string DecodeZipEntryName(std::string_view stored, std::uint16_t flags);

}  // namespace veliro
