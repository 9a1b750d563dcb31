#pragma once
// The size query and the resumable, size-checked download of one file into a download target,
// as the patch commands use them.

#include <cstdint>

#include "net/orlune_file.h"
#include "base/transfer_options.h"
#include "platform/win_types.h"

namespace veliro {

// What a download reports while a file arrives; a job forwards it to its progress handler.
class DownloadProgress {
 public:
  virtual ~DownloadProgress() = default;
  // The expected size of the file being downloaded.
  virtual void SetCurrentFileSize(std::uint64_t size) = 0;
  // A block of `blockBytes` arrived and was written; the file now holds `fileBytes`.
  virtual void BlockReceived(std::uint64_t fileBytes, std::uint64_t blockBytes) = 0;
  // The counters moved: tell whoever listens.
  virtual void Notify() = 0;
};

inline constexpr int kDownloadPasses = 5;

// Asks the server for the size of the target's URL (status 200 and a Content-Length required) and
// stores it as the target's expected size.
BOOL TargetSize(COrluneFile& target, const TransferOptions& options = {});

// Downloads the target's URL into its local file until the file has exactly the expected size,
// continuing the bytes already there on the first pass and starting from an empty file on each of
// up to four more. `progress` may be null. The target is closed when this returns.
BOOL TargetDownload(COrluneFile& target, DownloadProgress* progress, const TransferOptions& options = {});

}  // namespace veliro
