#pragma once
// libcurl's results in the numbering the launcher logs: the internet library's error codes.

#include <curl/curl.h>

#include "platform/win_types.h"

namespace veliro::net {

// The internet library's code for a header that the answer does not carry.
inline constexpr DWORD kErrorHttpHeaderNotFound = 12150;

DWORD LastErrorFromCurl(CURLcode code) noexcept;

}  // namespace veliro::net
