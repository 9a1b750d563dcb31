#pragma once
// The launcher's registry as a Windows program run through Wine sees it. The launcher's own store
// stays the truth; before such a program starts, its keys are imported into the prefix's own
// registry with the runner's "regedit /S", so the values an install script set are there for the
// game.

#include <filesystem>
#include <string>
#include <vector>

namespace host {

// A registry editor file ("Windows Registry Editor Version 5.00", UTF-8 here; the caller encodes
// it) holding every key of the launcher's three roots that has values. Empty when there is none.
std::string LauncherRegistryExport();

// Imports the launcher's keys through `runner` with `environment` (its WINEPREFIX chooses the
// prefix) and waits for the import to end. True when there was nothing to import or the runner
// reported success.
bool ImportLauncherRegistry(const std::filesystem::path& runner,
                            const std::vector<std::string>& environment);

}  // namespace host
