#pragma once
// "gz" lines of the patch and check lists: a client file fetched from the patch server as a gzip
// file, decoded and given the list time. In add-on mode the decoded file goes into the module's
// store instead of the install folder.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/job_context.h"
#include "patch/command_file.h"

namespace veliro {

class CCommandGZFile : public CCommandFile {
 public:
  CCommandGZFile(FileCommandPaths paths, const SYSTEMTIME& listTime, std::uint64_t fileSize,
                 std::uint64_t compressedSize, CompareMode timeMode, CompareMode sizeMode);

  int GetType() const override { return CMD_GZFILE; }
  // Downloads "<url>.gz" next to the target (under "%InstallPath%\Patch\" for an add-on game
  // code), decodes it into place and re-times it. 1 on success; 0 when the download or the
  // decoding failed, with the target as it was and the compressed file left on disk.
  int Execute(const JobContext& context) override;
  std::uint64_t GetTotalSize() const override { return m_ullCompressedSize + m_ullFileSize; }

  // The steps after the download: decodes `compressedPath` into the target (or, in add-on mode,
  // hands it to the module through ExcuteGzFile) and re-times it.
  int InstallDownloaded(const std::string& compressedPath, const JobContext& context);

  // Add-on mode: decodes `compressedPath` into `temporaryPath`, re-times it and hands it to the
  // add-on module as the new content of the target. The temporary file is deleted either way.
  int ExcuteGzFile(const std::string& compressedPath, const std::string& temporaryPath,
                   const JobContext& context);

  std::uint64_t CompressedSize() const noexcept { return m_ullCompressedSize; }

 private:
  std::uint64_t m_ullCompressedSize;
};

// The name the progress display shows for a download URL: its last component (after the last
// "/", "\" or ":") without the ".gz" suffix.
std::string DisplayedFileName(std::string_view url);

}  // namespace veliro
