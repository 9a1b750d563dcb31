#include "patch/un_gz.h"

#include <zlib.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "app/log.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/paths.h"

namespace veliro {

namespace {

struct GzCloser {
  void operator()(gzFile file) const noexcept { gzclose_r(file); }
};
using GzReader = std::unique_ptr<std::remove_pointer_t<gzFile>, GzCloser>;

// A name beside the output that no other running decoding uses, so two decodings of the same
// target never write into each other's file. A file already there under this name was left by an
// ended process with the same id (ids repeat, and in a sandbox the launcher gets the same one on
// every start); it is overwritten, since refusing it would fail this target on every later run.
std::string TemporaryNameBeside(std::string_view outputPath) {
  static std::atomic<unsigned> counter{0};
  return std::string(outputPath) + ".~" + std::to_string(::getpid()) + "-" +
         std::to_string(counter.fetch_add(1)) + ".tmp";
}

// The decoded file takes the old one's permissions, as a file replaced in place would keep them:
// a program or script that a patch replaces must stay runnable.
void KeepPermissionsOf(std::string_view outputPath, std::string_view temporaryPath) {
  const auto hostOutput = host::ToHostPath(outputPath);
  const auto hostTemporary = host::ToHostPath(temporaryPath);
  if (!hostOutput || !hostTemporary) return;
  std::error_code error;
  const auto status = std::filesystem::status(*hostOutput, error);
  if (error || !std::filesystem::is_regular_file(status)) return;
  std::filesystem::permissions(*hostTemporary, status.permissions(),
                               std::filesystem::perm_options::replace, error);
}

// Copies the decoded stream into `output`; false on a decoding error (last error
// ERROR_INVALID_DATA) or a write error (the last error the write set).
bool DecodeInto(gzFile input, host::File& output, std::size_t blockSize) {
  std::vector<char> block(blockSize);
  for (;;) {
    const int read = gzread(input, block.data(), static_cast<unsigned>(block.size()));
    if (read < 0) break;
    if (read == 0) {
      // A stream cut inside a member reads as a plain end; only the error state tells them apart.
      int error = Z_OK;
      gzerror(input, &error);
      if (error != Z_OK) break;
      return output.Sync();
    }
    if (!output.Write(block.data(), static_cast<std::size_t>(read))) return false;
  }
  host::SetLastError(host::ERROR_INVALID_DATA);
  return false;
}

}  // namespace

bool UnGz(std::string_view compressedPath, std::string_view outputPath,
          CallBackHandler* /*handler*/, std::size_t blockSize) {
  if (blockSize == 0) blockSize = kUnGzBlockSize;
  const auto hostCompressed = host::ToHostPath(compressedPath);
  if (!hostCompressed) return false;
  GzReader input(gzopen(hostCompressed->c_str(), "rb"));
  if (!input) {
    host::SetLastErrorFromErrno();
    return false;
  }
  gzbuffer(input.get(), static_cast<unsigned>(blockSize));

  const std::string temporaryPath = TemporaryNameBeside(outputPath);
  auto output = host::File::Open(temporaryPath, host::File::Mode::CreateAlways);
  if (!output) return false;

  bool decoded = DecodeInto(input.get(), *output, blockSize);
  output->Close();
  if (gzclose_r(input.release()) != Z_OK && decoded) {
    host::SetLastError(host::ERROR_INVALID_DATA);
    decoded = false;
  }
  if (decoded) KeepPermissionsOf(outputPath, temporaryPath);
  if (!decoded || !host::MoveFile(temporaryPath, outputPath, true)) {
    const DWORD error = host::GetLastError();
    WriteLog(g_pLogFile, "UnGz", __LINE__, "UnGz failed (%s -> %s, %u).",
             std::string(compressedPath).c_str(), std::string(outputPath).c_str(),
             static_cast<unsigned>(error));
    host::DeleteFile(temporaryPath);
    host::SetLastError(error);
    return false;
  }
  host::DeleteFile(compressedPath);
  return true;
}

}  // namespace veliro
