#pragma once
// "Updater.bat", the script that replaces a Windows launcher's files once the launcher has ended
// and starts the new one. Its text is fixed to the byte, so that a Windows installation that
// expects it gets exactly this script.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

namespace veliro {

struct UpdateBatchInput {
  std::vector<std::string> files;  // bare names, in the order they are replaced
  std::string tempDir;             // the download folder, ending with "\"
  std::string targetDir;           // the launcher's folder, ending with "\"
  std::string batchPath;           // the script itself
  std::string programPath;         // the launcher to start afterwards
  std::string arguments;           // its command line arguments
  std::uint64_t timeValue = 0;     // seconds since 1970, shared by every spare name
};

// The script's text, every line ending with CR LF.
std::string BuildUpdateBatch(const UpdateBatchInput& input);

// The spare name an old file is moved aside to: "~<time><index, three digits>.tmp".
std::string UpdateSpareName(std::uint64_t timeValue, std::size_t index);

// The drive and folder of a Windows path, with its trailing separator ("" without one).
std::string_view FolderPart(std::string_view path);

// Writes the text to `path` (created or truncated). FALSE when it cannot be opened or the write
// is short.
BOOL WriteUpdateBatchFile(std::string_view path, std::string_view text);

}  // namespace veliro
