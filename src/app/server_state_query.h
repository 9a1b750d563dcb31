#pragma once
// The game server's answer to whether play is allowed now.

#include <optional>
#include <string>
#include <string_view>

#include "base/transfer_options.h"

namespace veliro {

// The first 260 bytes of the answer at `url`, as text; nullopt when the server cannot be reached,
// answers with a status other than 200, or names no (or a zero) Content-Length. Each of these
// cases is logged, and none of them forbids the start. The query ends at the deadline of
// SmallTextOptions(options), so a server that trickles its answer cannot hold the start for good.
std::optional<std::string> FetchServerState(std::string_view url, const TransferOptions& options = {});

}  // namespace veliro
