#pragma once
// Places the launcher's Windows view of paths (drive letters, backslashes) on the host, as Wine does:
// a prefix folder holds dosdevices/<letter>: symlinks to each drive's root.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The prefix folder: $VELIRO_PREFIX, else $WINEPREFIX, else $XDG_DATA_HOME/veliro-launcher
// (~/.local/share/veliro-launcher).
std::filesystem::path PrefixFolder();

// The drive table of the prefix. Read once on first use; Reload() re-reads the environment and the
// prefix (tests and the start-up options change them).
class DriveTable {
 public:
  struct Drive {
    char letter;                  // upper case
    std::filesystem::path root;   // host folder the drive stands for
  };

  static DriveTable& Instance();

  void Reload();
  std::filesystem::path Prefix() const;
  std::vector<Drive> Drives() const;

  // Host folder of a drive letter (either case); nullopt when the drive is not mapped.
  std::optional<std::filesystem::path> RootOf(char letter) const;

  // Makes `letter` stand for `hostRoot` by writing its dosdevices symlink. Returns false (and sets
  // the last error) when the link cannot be written.
  bool MapDrive(char letter, const std::filesystem::path& hostRoot);

 private:
  DriveTable();
  struct State;
  std::shared_ptr<const State> Snapshot() const;
  mutable std::shared_ptr<const State> state_;
};

// Maps a Windows path ("C:\Games\Veliro", "\\?\C:\x", a relative "bin\client.cfg") to a host path.
// In a full path "." and ".." are resolved on the text and never climb above the drive's root,
// as on Windows; a relative path is relative to the process's working folder and kept as written.
// Returns nullopt and sets
// ERROR_PATH_NOT_FOUND for a drive that is not mapped and ERROR_INVALID_NAME for a UNC path.
std::optional<std::filesystem::path> ToHostPath(std::string_view windowsPath);

// The Windows name of a host path: the drive whose root is the longest prefix of the path
// (so /opt/veliro/bin becomes Z:\opt\veliro\bin when only Z: covers it).
std::string ToWindowsPath(const std::filesystem::path& hostPath);

// True when `relative` stays inside the folder it is joined to: not empty, no drive, not rooted
// ("\x", "/x"), no ".." component. Separators may be "\" or "/". Archive and patch code use it
// before they join a name from a server or an archive to a folder.
bool IsSafeRelativePath(std::string_view relative) noexcept;

// String helpers on Windows paths, working on the text exactly as written.
std::string JoinWindowsPath(std::string_view folder, std::string_view name);
std::string WindowsParentFolder(std::string_view path);   // "C:\a\b.txt" -> "C:\a"
std::string WindowsFileName(std::string_view path);       // "C:\a\b.txt" -> "b.txt"

}  // namespace host
