#pragma once
// The sample add-on's store: client files kept below a folder of the module's own, keyed by their
// path relative to the install folder. Control files beside the data let tests play a running
// client ("client-running") or a store that refuses to open ("refuse-initialize").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win_types.h"

namespace veliro::sample {

struct StoredFile {
  std::uint64_t size = 0;
  FILETIME lastWrite;
};

class SampleStore {
 public:
  // The store folder (Windows path): $VELIRO_SAMPLE_ADDON_STORE mapped to the launcher's view,
  // else "VAVezedudoStore" beside the module file.
  static std::string DefaultFolder();

  bool Open(std::string_view installFolder, std::string_view storeFolder);
  void Close();
  bool IsOpen() const noexcept { return !installFolder_.empty(); }
  bool ClientRunning(std::string_view storeFolder) const;

  std::optional<StoredFile> Info(std::string_view path) const;
  bool ReplaceFromFile(std::string_view path, std::string_view sourcePath);
  bool ReplaceFromMemory(std::string_view path, std::string_view content, FILETIME lastWrite);
  std::optional<std::string> Read(std::string_view path) const;
  bool Remove(std::string_view path);

 private:
  // The data file that stands for an install-folder path; nullopt for a path outside it.
  std::optional<std::string> DataPath(std::string_view path) const;

  std::string installFolder_;
  std::string dataFolder_;
};

}  // namespace veliro::sample
