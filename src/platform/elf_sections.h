#pragma once
// Named sections of an ELF program file, read from the file without loading it: a program built
// for this host carries its version resource in a section of its own, where a Windows program
// carries it among its resources.

#include <optional>
#include <string>
#include <string_view>

namespace host {

// The name of the section that holds a program's version resource.
inline constexpr std::string_view kVersionResourceSection = ".veliro_version";

// True when the bytes begin like an ELF file.
bool LooksLikeElf(std::string_view firstBytes) noexcept;

// The content of the section `name` of the ELF file at `hostPath` (32- or 64-bit, little endian).
// nullopt with the last error set when the file cannot be read (its error), is not a sound ELF
// file (ERROR_BAD_EXE_FORMAT) or has no such section (ERROR_RESOURCE_TYPE_NOT_FOUND).
std::optional<std::string> ReadElfSection(const std::string& hostPath, std::string_view name);

}  // namespace host
