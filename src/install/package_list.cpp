/*
 * Reads the [SETUP] package list through the profile functions and derives the names of the setup
 * program and the download folder.
 */
#include "install/package_list.h"

#include "base/replace_all.h"
#include "platform/ini.h"

namespace veliro {

// Splits at the last "/", so "a/b/c.ini" gives folder "a/b/" and name "c.ini", while "c.ini" alone
// gives an empty folder.
UrlParts SplitUrl(std::string_view url) {
  const std::size_t slash = url.rfind('/');
  if (slash == std::string_view::npos) return {std::string(), std::string(url)};
  return {std::string(url.substr(0, slash + 1)), std::string(url.substr(slash + 1))};
}

PackageList PackageList::Read(const std::string& path) {
  PackageList list;
  // A missing file or key gives the default 0, so the list then holds no files.
  list.count = static_cast<int>(host::GetPrivateProfileInt("SETUP", "Count", 0, path));
  // A count no list can back (negative, or beyond any archive set) reads as no packages rather
  // than a walk over millions of empty names.
  if (list.count < 0 || list.count > kMaxPackages) list.count = 0;
  list.execute = host::GetPrivateProfileString("SETUP", "Execute", "", kPackageNameCapacity, path);
  // Each FILE_n that is absent reads as an empty name, so files keeps exactly count entries and
  // index n always matches FILE_n.
  for (int index = 0; index < list.count; ++index) {
    list.files.push_back(host::GetPrivateProfileString("SETUP", "FILE_" + std::to_string(index), "",
                                                       kPackageNameCapacity, path));
  }
  return list;
}

std::string ProductName(std::string_view registryPath) {
  // The first "\" marks the end of the prefix: for "SOFTWARE\Foo\Bar" the prefix is "SOFTWARE\"
  // and the product is "Foo\Bar".
  const std::size_t slash = registryPath.find('\\');
  if (slash == std::string_view::npos) return {};
  std::string product(registryPath);
  ReplaceAll(product, std::string(registryPath.substr(0, slash + 1)), "");
  return product;
}

std::string SetupProgramPath(std::string_view downloadFolder, std::string_view registryPath) {
  // Checked here as well, so a path without "\" gives an empty result instead of
  // "<folder>\_Setup.exe".
  if (registryPath.find('\\') == std::string_view::npos) return {};
  // For "SOFTWARE\Foo" and folder "D:\dl" this gives "D:\dl\Foo_Setup.exe".
  return std::string(downloadFolder) + "\\" + ProductName(registryPath) + "_Setup.exe";
}

std::string TemporaryFolderOf(std::string_view installFolder) {
  return std::string(installFolder) + "\\Temporary Folder";
}

}  // namespace veliro
