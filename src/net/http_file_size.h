#pragma once
// Asking the server for the size of a file before it is downloaded (disk-space checks).

#include <cstdint>
#include <string_view>

#include "base/transfer_options.h"
#include "platform/win_types.h"

namespace veliro {

// Error codes of HttpGetFileSize.
inline constexpr DWORD HTTP_SIZE_NO_SESSION = 400;
inline constexpr DWORD HTTP_SIZE_NOT_OPENED = 401;  // after every reconnection failed
inline constexpr DWORD HTTP_SIZE_BAD_STATUS = 402;  // status other than 200
inline constexpr DWORD HTTP_SIZE_NO_STATUS = 403;   // the status could not be queried

// The Content-Length of `url` (0 when the answer has none). On failure `errorCode` is set to one of
// the codes above and `size` is left as it was.
BOOL HttpGetFileSize(std::string_view url, std::uint64_t& size, DWORD& errorCode,
                     const TransferOptions& options = {});

}  // namespace veliro
