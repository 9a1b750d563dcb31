#pragma once
// The content of a client install as a content server holds it, generated for end-to-end tests:
// the launcher configuration, the package list, the ZIP packages and the install program with its
// "SOURCEDATA" script (which records the client in the registry), written into a folder that a
// test server serves.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/zip_fixture.h"

namespace veliro::test {

// The registry key the configuration names and the install script fills.
inline constexpr const char* kClientRegistryKey = "SOFTWARE\\Zantor\\Veliro";
// The patch list of a client that is up to date: one command whose work is not measured in bytes
// (an empty list reads as no list at all).
inline constexpr const char* kUpToDatePatchList = "del %InstallPath%\\not-installed.tmp\r\n";
// The install folder the tests choose with "--install-dir".
inline constexpr const char* kClientInstallFolder = "C:\\Zantor\\Veliro";

struct InstallContent {
  std::string gameCode = "201103";
  // One ZIP archive per package; the setup route packs the first one into the install program.
  std::vector<std::vector<ZipFixtureEntry>> packages;
  // Install commands of the script (records 400...), after the two that record the client.
  std::vector<std::string> extraCommands;

  // A client of `packageCount` packages with a few files each, among them "bin\game.sh".
  static InstallContent Sample(std::string_view gameCode, int packageCount = 2);

  // The launcher configuration for content served under `baseUrl` ("http://127.0.0.1:port").
  std::string ConfigIni(std::string_view baseUrl, std::string_view downloadUrl) const;
  // The install program: a Windows program whose script records the client; `overlay` is the ZIP
  // data a self-extracting program carries after its code.
  std::string InstallProgram(std::string overlay = {}) const;
  // The package list naming "VeliroSetup.exe" and "VELIRO_00<i>.Gz" (the full-data folder's names).
  std::string PackageList() const;
  std::string Package(std::size_t index) const { return ZipFixture{packages[index], {}, {}}.Build(); }

  // Writes the package route into `root`: config.ini (DownloadURL = <baseUrl>/download/VELIRO.ini),
  // download/VELIRO.ini, download/VeliroSetup.exe, download/VELIRO_00<i>.Gz, and the patch list
  // of a client that is up to date, patch/patchinfo.txt.
  void WritePackageRoute(const std::filesystem::path& root, std::string_view baseUrl) const;
  // Writes the setup route into `root`: config.ini (DownloadURL = <baseUrl>/setup/) and
  // setup/Veliro_Setup.exe, a self-extracting install program holding the first package, and the
  // patch list of a client that is up to date.
  void WriteSetupRoute(const std::filesystem::path& root, std::string_view baseUrl) const;
  // Writes a full-data folder (package list, packages, install program) into `folder`.
  void WriteFullData(const std::filesystem::path& folder) const;

  // Every file the packages unpack, relative to the install folder, with "/" separators.
  std::vector<std::pair<std::string, std::string>> InstalledFiles() const;
};

}  // namespace veliro::test
