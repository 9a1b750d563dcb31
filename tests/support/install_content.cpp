/*
 * Builds the content of a client install for end-to-end tests and writes it into the folder
 * layouts a test server serves. Sample fills `packages` with ZIP entries; ConfigIni, PackageList
 * and InstallProgram render the configuration, the package list and a Windows program from the
 * struct's fields. WritePackageRoute, WriteSetupRoute and WriteFullData combine these into files,
 * creating parent folders as needed. The two routes differ in the DownloadURL they configure: the
 * package route serves each package as its own file, while the setup route carries only the first
 * package inside the install program. InstalledFiles lists what the packages unpack, in packing
 * order.
 */
#include "support/install_content.h"

#include "support/temp_folder.h"
#include "tools/install_script_builder.h"
#include "tools/pe_builder.h"

namespace veliro::test {
namespace {

// The name PackageList puts under Execute= and WriteFullData gives the program file, so the list
// and the folder agree.
constexpr const char* kInstallProgramName = "VeliroSetup.exe";

// Creating the parent folders first lets callers write nested paths such as
// root/patch/patchinfo.txt into an empty root.
void WriteFile(const std::filesystem::path& path, std::string_view content) {
  std::filesystem::create_directories(path.parent_path());
  TempFolder::WriteHost(path, content);
}

tools::InstallScriptRecord Record(std::int32_t id, std::string text) {
  tools::InstallScriptRecord record;
  record.id = id;
  record.text = std::move(text);
  return record;
}

// The index is appended without padding: index 0 gives "VELIRO_000.Gz", index 12 gives
// "VELIRO_0012.Gz".
std::string PackageName(std::size_t index) { return "VELIRO_00" + std::to_string(index) + ".Gz"; }

}  // namespace

// Each package gets a readme and a bulk file under data/pack<i>/, and package 0 also gets the two
// scripts; a `packageCount` of zero or less leaves `packages` empty.
InstallContent InstallContent::Sample(std::string_view gameCode, int packageCount) {
  InstallContent content;
  content.gameCode = gameCode;
  for (int index = 0; index < packageCount; ++index) {
    std::vector<ZipFixtureEntry> entries;
    const std::string tag = std::to_string(index);
    entries.push_back({.name = "data/pack" + tag + "/readme.txt", .data = "package " + tag});
    // Large enough to arrive in several blocks, compressible enough to keep the packages small.
    std::string bulk;
    for (int line = 0; line < 4000; ++line) bulk += "line " + std::to_string(line) + " of package " + tag + "\n";
    entries.push_back({.name = "data/pack" + tag + "/bulk.dat", .data = bulk, .method = 0});
    if (index == 0) {
      // Packed on Unix with their execute bits, so the installed game is a program that starts.
      // Both record their arguments in bin\arguments.txt: the game itself, and the launcher.exe
      // that the code "201119" starts in its place.
      entries.push_back({.name = "bin/game.sh",
                         .data = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/arguments.txt\"\n",
                         .externalAttributes = (0100755u << 16) | 0x20,
                         .versionMadeBy = (3 << 8) | 20});
      entries.push_back({.name = "launcher.exe",
                         .data = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/bin/arguments.txt\"\n",
                         .externalAttributes = (0100755u << 16) | 0x20,
                         .versionMadeBy = (3 << 8) | 20});
    }
    // Packages are stored in index order, so Package(i) and PackageName(i) name the same archive.
    content.packages.push_back(std::move(entries));
  }
  return content;
}

std::string InstallContent::ConfigIni(std::string_view baseUrl, std::string_view downloadUrl) const {
  const std::string base(baseUrl);
  // Sections are separated by CRLF. `base` supplies the UI, patch and update URLs, while the
  // download URL comes in separately so each route can point it at its own target.
  return "[BaseUI]\r\nUI_URL=" + base + "/launcher/index.html\r\n"
         "[Registry]\r\nRootCategory=0\r\nRegistryPath=Zantor\\Veliro\r\n"
         "RegistryInstallPath=InstallPath\r\nRegistryExecutePath=Execute\r\n"
         "RegistryGameCode=" + gameCode + "\r\n"
         "[Install]\r\nInstallPath=" + kClientInstallFolder + "\r\n"
         "[Download]\r\nDownloadURL=" + std::string(downloadUrl) + "\r\n"
         "[Patch]\r\nPatchDataRootURL=" + base + "/patch\r\nPatchInfo=" + base + "/patch/patchinfo.txt\r\n"
         "[ETC]\r\nGameName=Veliro\r\n"
         "[Launcher]\r\nVersion=0.0.0.1\r\nUpdateUrl=" + base + "/update/\r\n";
}

std::string InstallContent::InstallProgram(std::string overlay) const {
  // The fixed records come first; the two setreg commands write the install path and the execute
  // path under the key the configuration's RegistryPath names.
  std::vector<tools::InstallScriptRecord> records{
      Record(300, "1.0.0.1"),
      Record(313, "bin\\game.sh"),
      Record(316, "VELIRO"),
      Record(400, "setreg reg://HKLM/SOFTWARE/Zantor/Veliro/InstallPath %InstallPath%"),
      Record(401, "setreg reg://HKLM/SOFTWARE/Zantor/Veliro/Execute %Execute%"),
  };
  // Extra commands are numbered from 402 in the order given: two extras become records 402 and
  // 403.
  std::int32_t id = 402;
  for (const std::string& command : extraCommands) records.push_back(Record(id++, command));
  tools::PeProgramLayout layout;
  // The script becomes a language-neutral resource of the script type and id. The overlay, empty
  // by default as in the full-data folder, is appended after the program.
  layout.resources.push_back({tools::kInstallScriptType, tools::kInstallScriptId, host::LANG_NEUTRAL,
                              tools::BuildInstallScript(records)});
  layout.overlay = std::move(overlay);
  return tools::BuildPeProgram(layout);
}

std::string InstallContent::PackageList() const {
  // The GZip count is the total number of entries across all packages. For Sample(code, 2),
  // package 0 holds 4 entries and package 1 holds 2, so this gives Count=6, while SETUP gives
  // Count=2.
  std::size_t entries = 0;
  for (const auto& package : packages) entries += package.size();
  std::string list = "[SETUP]\r\nCount=" + std::to_string(packages.size()) + "\r\nExecute=" +
                     kInstallProgramName + "\r\n";
  for (std::size_t index = 0; index < packages.size(); ++index)
    list += "FILE_" + std::to_string(index) + "=" + PackageName(index) + "\r\n";
  list += "[GZip]\r\nCount=" + std::to_string(entries) + "\r\n";
  return list;
}

void InstallContent::WritePackageRoute(const std::filesystem::path& root, std::string_view baseUrl) const {
  // Here DownloadURL points at the package list itself, which WriteFullData places in download/.
  WriteFile(root / "config.ini", ConfigIni(baseUrl, std::string(baseUrl) + "/download/VELIRO.ini"));
  WriteFullData(root / "download");
  WriteFile(root / "patch" / "patchinfo.txt", kUpToDatePatchList);
}

void InstallContent::WriteSetupRoute(const std::filesystem::path& root, std::string_view baseUrl) const {
  WriteFile(root / "config.ini", ConfigIni(baseUrl, std::string(baseUrl) + "/setup/"));
  // Only Package(0) is written, as the overlay of the setup program; the other packages do not
  // appear in this route.
  WriteFile(root / "setup" / "Veliro_Setup.exe", InstallProgram(Package(0)));
  WriteFile(root / "patch" / "patchinfo.txt", kUpToDatePatchList);
}

void InstallContent::WriteFullData(const std::filesystem::path& folder) const {
  WriteFile(folder / "VELIRO.ini", PackageList());
  WriteFile(folder / kInstallProgramName, InstallProgram());
  for (std::size_t index = 0; index < packages.size(); ++index)
    WriteFile(folder / PackageName(index), Package(index));
}

// Names are kept exactly as packed, "/"-separated, in package order and then entry order.
std::vector<std::pair<std::string, std::string>> InstallContent::InstalledFiles() const {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& package : packages)
    for (const ZipFixtureEntry& entry : package) files.emplace_back(entry.name, entry.data);
  return files;
}

}  // namespace veliro::test
