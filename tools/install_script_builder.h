#pragma once
// Builds the install script that an install program carries as its "SOURCEDATA" 200 resource:
// a header the launcher skips, then records of id, length and text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "install/install_script.h"

namespace veliro::tools {

inline constexpr const char* kInstallScriptType = "SOURCEDATA";
inline constexpr std::uint16_t kInstallScriptId = 200;

struct InstallScriptRecord {
  std::int32_t id = 0;
  std::string text;
  // Written in place of the text's length when set, for damaged scripts.
  std::optional<std::int32_t> declaredLength;
};

std::string BuildInstallScript(const std::vector<InstallScriptRecord>& records);

}  // namespace veliro::tools
