#pragma once
// The package list of a client install ([SETUP] Count, Execute, FILE_n) and the names the install
// route derives from the configuration: where the list and its files come from, and the setup
// program's local name.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace veliro {

// Package lists and names are read into buffers of this many characters.
inline constexpr std::size_t kPackageNameCapacity = 260;
// More packages than a list can sensibly name; a larger Count is taken as a damaged list.
inline constexpr int kMaxPackages = 65535;

// A URL split at its last "/": the folder with that "/", and the name after it. Without a "/" the
// folder is empty and the name is the whole URL.
struct UrlParts {
  std::string folder;
  std::string name;
};
UrlParts SplitUrl(std::string_view url);

struct PackageList {
  int count = 0;                    // [SETUP] Count; 0 when the list is missing
  std::string execute;              // [SETUP] Execute: the install program's file name
  std::vector<std::string> files;   // [SETUP] FILE_0 ... FILE_<count-1>, in order

  // Reads the list at a Windows path. A missing file reads as Count 0.
  static PackageList Read(const std::string& path);
};

// "SOFTWARE\<path>" without its leading part up to and including the first "\" (every occurrence
// of that text removed); empty when the path has no "\".
std::string ProductName(std::string_view registryPath);
// "<folder>\<product>_Setup.exe"; empty when there is no product.
std::string SetupProgramPath(std::string_view downloadFolder, std::string_view registryPath);
// "<folder>\Temporary Folder": where downloads go when no download folder is configured.
std::string TemporaryFolderOf(std::string_view installFolder);

}  // namespace veliro
