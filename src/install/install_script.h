#pragma once
// The install script an install program carries as its "SOURCEDATA" 200 resource: a header the
// launcher skips, then records of a 32-bit id, a 32-bit length and that many bytes of text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veliro {

inline constexpr std::size_t kInstallScriptHeaderBytes = 392;

struct InstallScript {
  std::string version;           // record 300
  std::string executeName;       // record 313: the game's program, relative to the install folder
  std::string uninstallerPath;   // record 314
  std::string uninstallerName;   // record 315
  std::string packageListName;   // record 316: base name of the package list
  std::vector<std::string> commands;   // records 400-499, in order

  // Parses the resource's bytes. A record whose length is negative or reaches past the end of
  // the resource makes the script unreadable (nullopt): nothing beyond the resource is read, and
  // a damaged script does not half-install a client.
  static std::optional<InstallScript> Parse(std::string_view resource);
};

}  // namespace veliro
