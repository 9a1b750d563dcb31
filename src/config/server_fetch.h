#pragma once
// The configuration's fetches from the content and patch servers, over the launcher's HTTP
// primitives.

#include <optional>
#include <string>
#include <string_view>

namespace veliro {

// The whole body of `url` (HTTP status 200 with a non-zero length); nullopt on any failure.
std::optional<std::string> FetchServerText(std::string_view url);

// Writes the first block of the body of `url` (at most 8,192 bytes) to a new file at
// `localPath`. False on failure; the local file is then removed.
bool FetchFirstBlockToFile(std::string_view url, std::string_view localPath);

}  // namespace veliro
