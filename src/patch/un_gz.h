#pragma once
// Decoding of the patch server's gzip files (patched files and the patch list).

#include <cstddef>
#include <stop_token>
#include <string_view>

namespace veliro {

inline constexpr std::size_t kUnGzBlockSize = 16384;

// Decodes `compressedPath` into `outputPath` with zlib's gzip reading: concatenated members one
// after the other, each member's CRC-32 and length checked; data that is not gzip is copied as it
// is. The output is written to a temporary file beside it and renamed into place (with the old
// file's permissions) only when all of it decoded, so a reader never sees a half-written file and a
// failure leaves the old one intact.
// On success the compressed file is deleted; on failure it stays for inspection. A stop request is
// checked between blocks: the decode then ends as failed (ERROR_OPERATION_ABORTED), the target
// untouched and the temporary file gone.
bool UnGz(std::string_view compressedPath, std::string_view outputPath, const std::stop_token& stop = {},
          std::size_t blockSize = kUnGzBlockSize);

}  // namespace veliro
