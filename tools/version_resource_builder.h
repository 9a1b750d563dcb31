#pragma once
// Builds a version resource (RT_VERSION): the fixed file information, one string table per
// translation and the translation list.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace veliro::tools {

struct VersionStringTable {
  std::uint16_t language = 0x0409;
  std::uint16_t codePage = 1200;
  std::vector<std::pair<std::string, std::string>> values;  // name, text
};

struct VersionResourceContent {
  std::uint32_t fileVersionMs = 0;  // high and low word: the first two numbers
  std::uint32_t fileVersionLs = 0;
  std::uint32_t productVersionMs = 0;
  std::uint32_t productVersionLs = 0;
  std::vector<VersionStringTable> tables;  // also the translation list, in this order
};

std::string BuildVersionResource(const VersionResourceContent& content);

// The two words of a version "a.b.c.d": {a << 16 | b, c << 16 | d}; missing parts are 0.
std::pair<std::uint32_t, std::uint32_t> VersionWords(const std::string& dotted);

}  // namespace veliro::tools
