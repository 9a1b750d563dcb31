#pragma once
// Test fixtures for the file system: a temporary folder removed with everything in it, and a
// temporary prefix (drive table) that the host layer uses for the life of the object.

#include <filesystem>
#include <string>
#include <string_view>

namespace veliro::test {

class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  const std::filesystem::path& path() const noexcept { return path_; }
  // Writes a file below the folder (parents created) and returns its host path.
  std::filesystem::path Write(std::string_view relative, std::string_view content) const;
  // Writes a file at a host path (its folder must exist).
  static void WriteHost(const std::filesystem::path& path, std::string_view content);

 private:
  std::filesystem::path path_;
};

// A fresh prefix: VELIRO_PREFIX points at a temporary folder with drive_c, C: and Z: are mapped,
// and the drive table is reloaded. The previous environment is restored by the destructor.
class TempPrefix {
 public:
  TempPrefix();
  TempPrefix(const TempPrefix&) = delete;
  TempPrefix& operator=(const TempPrefix&) = delete;
  ~TempPrefix();

  const std::filesystem::path& prefix() const noexcept { return folder_.path(); }
  std::filesystem::path driveC() const { return folder_.path() / "drive_c"; }
  // The host path of a Windows path on drive C: ("C:\Games\a.txt").
  std::filesystem::path Host(std::string_view windowsPath) const;

 private:
  TempFolder folder_;
  std::string previous_;
  bool hadPrevious_ = false;
};

// Reads a whole host file; empty when it cannot be read.
std::string ReadHostFile(const std::filesystem::path& path);

}  // namespace veliro::test
