#pragma once
// Values the transfer primitives share.

#include <cstddef>

namespace veliro::net {

// The user agent of the primitives; the self-update downloader sends its own.
inline constexpr const char* kPrimitiveAgent = "Game Launcher";
inline constexpr const char* kDownloaderAgent = "HttpReader/1.0";
// HttpConnection's agent is the application's name.
inline constexpr const char* kApplicationAgent = "VeliroOnlineLauncher";

inline constexpr std::size_t kBodyBlock = 8192;
inline constexpr std::size_t kTextBlock = 4096;

// The time-out the primitives name in their log before they open a URL.
inline constexpr int kLoggedOpenTimeout = 1000;

}  // namespace veliro::net
