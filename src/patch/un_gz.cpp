#include "patch/un_gz.h"

#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "base/log.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/paths.h"

namespace veliro {

namespace {

struct GzCloser {
  void operator()(gzFile file) const noexcept { gzclose_r(file); }
};
using GzReader = std::unique_ptr<std::remove_pointer_t<gzFile>, GzCloser>;

// Copies the decoded stream into `output`; false on a decoding error (last error
// ERROR_INVALID_DATA), a write error (the last error the write set) or a stop request
// (ERROR_OPERATION_ABORTED).
bool DecodeInto(gzFile input, host::FileReplacement& output, std::size_t blockSize,
                const std::stop_token& stop) {
  std::vector<char> block(blockSize);
  for (;;) {
    if (stop.stop_requested()) {
      host::SetLastError(host::ERROR_OPERATION_ABORTED);
      return false;
    }
    const int read = gzread(input, block.data(), static_cast<unsigned>(block.size()));
    if (read < 0) break;
    if (read == 0) {
      // A stream cut inside a member reads as a plain end; only the error state tells them apart.
      int error = Z_OK;
      gzerror(input, &error);
      if (error != Z_OK) break;
      return true;
    }
    if (!output.Write(block.data(), static_cast<std::size_t>(read))) return false;
  }
  host::SetLastError(host::ERROR_INVALID_DATA);
  return false;
}

}  // namespace

bool UnGz(std::string_view compressedPath, std::string_view outputPath,
          const std::stop_token& stop, std::size_t blockSize) {
  if (blockSize == 0) blockSize = kUnGzBlockSize;
  const auto hostCompressed = host::ToHostPath(compressedPath);
  if (!hostCompressed) return false;
  GzReader input(gzopen(hostCompressed->c_str(), "rb"));
  if (!input) {
    host::SetLastErrorFromErrno();
    return false;
  }
  gzbuffer(input.get(), static_cast<unsigned>(blockSize));

  // The decoded bytes go to a file of their own beside the target and replace it (keeping its
  // permissions, so a patched program stays runnable) only once every member and trailer checked.
  auto output = host::FileReplacement::Begin(outputPath);
  bool decoded = output && DecodeInto(input.get(), *output, blockSize, stop);
  if (gzclose_r(input.release()) != Z_OK && decoded) {
    host::SetLastError(host::ERROR_INVALID_DATA);
    decoded = false;
  }
  if (!decoded || !output->Commit()) {
    const DWORD error = host::GetLastError();
    WRITE_LOG("UnGz", "UnGz failed (%s -> %s, %u).",
             std::string(compressedPath).c_str(), std::string(outputPath).c_str(),
             static_cast<unsigned>(error));
    return false;
  }
  host::DeleteFile(compressedPath);
  return true;
}

}  // namespace veliro
