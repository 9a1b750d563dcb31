#pragma once
// Writes minimal, valid 32-bit Windows programs (PE32) that carry resources and, optionally, data
// after the image: the install programs of tests and of the demo content. The entry point only
// returns, so the program does nothing when it runs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pe_resources.h"

namespace veliro::tools {

struct PeResource {
  host::ResourceKey type;
  host::ResourceKey name;
  std::uint16_t language = host::LANG_NEUTRAL;
  std::string data;
};

struct PeProgramLayout {
  std::vector<PeResource> resources;
  // Bytes of the code section; a large one stands for a real program before appended ZIP data.
  std::size_t codeSize = 16;
  // Data written after the image, as a self-extracting program carries its archive.
  std::string overlay;
};

std::string BuildPeProgram(const PeProgramLayout& layout);

// The resource section's content for resources placed at `sectionRva`: the directory tree
// (type, name, language), the data entries, the name strings and the data.
std::string BuildResourceSection(const std::vector<PeResource>& resources,
                                 std::uint32_t sectionRva);

}  // namespace veliro::tools
