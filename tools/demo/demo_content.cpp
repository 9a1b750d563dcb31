#include "tools/demo/demo_content.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

#include "archive/zip_writer.h"
#include "platform/paths.h"
#include "tools/demo/demo_page.h"
#include "tools/install_script_builder.h"
#include "tools/pe_builder.h"
#include "tools/version_resource_builder.h"

namespace veliro::tools {
namespace {

namespace fs = std::filesystem;

// Every file of the patch and check lists carries this time; the launcher gives a patched file
// the list's time, so a second run finds nothing to do.
constexpr const char* kListTime = "2026/01/15 10:00:00";
constexpr const char* kClientVersion = "1.0.1.0";
constexpr const char* kPackageListName = "VELIRO";
constexpr const char* kInstallProgramName = "VeliroSetup.exe";

class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void WriteFile(const fs::path& path, std::string_view content) {
  std::error_code ignored;
  fs::create_directories(path.parent_path(), ignored);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out.flush()) throw ContentError("cannot write " + path.string());
}

// Bytes that look like game data and still compress a little, so the bars have work to show.
std::string GameData(std::size_t size, std::uint32_t seed) {
  std::string data(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    seed = seed * 1664525u + 1013904223u;
    data[i] = static_cast<char>((i % 64) < 40 ? 'A' + (seed >> 28) : seed >> 24);
  }
  return data;
}

// Writes `content` gzip-compressed (as the patch server keeps its members) and returns the size
// of the compressed file.
std::uint64_t WriteGzip(const fs::path& path, std::string_view content) {
  std::error_code ignored;
  fs::create_directories(path.parent_path(), ignored);
  gzFile out = gzopen(path.c_str(), "wb9");
  if (out == nullptr) throw ContentError("cannot create " + path.string());
  const bool written =
      content.empty() ||
      gzwrite(out, content.data(), static_cast<unsigned>(content.size())) > 0;
  if (gzclose(out) != Z_OK || !written) throw ContentError("cannot write " + path.string());
  return fs::file_size(path);
}

// One file of the client: where it lies below the install folder (Windows separators) and what
// it holds.
struct ClientFile {
  std::string path;
  std::string content;
  bool program = false;
};

std::string HostRelative(std::string_view windowsPath) {
  std::string relative(windowsPath);
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  return relative;
}

void WritePackage(const fs::path& staging, const fs::path& archive,
                  const std::vector<ClientFile>& files) {
  std::error_code ignored;
  fs::create_directories(archive.parent_path(), ignored);
  CZipWriter writer;
  if (!writer.Create(host::ToWindowsPath(archive))) throw ContentError("cannot create " + archive.string());
  for (const ClientFile& file : files) {
    const fs::path source = staging / HostRelative(file.path);
    WriteFile(source, file.content);
    if (file.program) fs::permissions(source, fs::perms(0755));
    if (!writer.AddFile(host::ToWindowsPath(source), HostRelative(file.path))) {
      throw ContentError("cannot pack " + source.string());
    }
  }
  if (!writer.Finish()) throw ContentError("cannot finish " + archive.string());
}

// The install program: a Windows program that only carries the install script, whose commands
// record the client in the registry where the launcher looks for it.
std::string InstallProgram() {
  const std::vector<InstallScriptRecord> records = {
      {300, kClientVersion, {}},
      {313, kDemoGameProgram, {}},
      {316, kPackageListName, {}},
      {400, "setreg reg://HKLM/SOFTWARE/Zantor/Veliro/InstallPath '%InstallPath%'", {}},
      {401, "setreg reg://HKLM/SOFTWARE/Zantor/Veliro/Execute '%Execute%'", {}},
      {402, "setreg reg://HKLM/SOFTWARE/Zantor/Veliro/Version '%Version%'", {}},
      {403, "mkdir '%InstallPath%\\save'", {}},
  };
  VersionResourceContent version;
  std::tie(version.fileVersionMs, version.fileVersionLs) = VersionWords(kClientVersion);
  version.productVersionMs = version.fileVersionMs;
  version.productVersionLs = version.fileVersionLs;
  version.tables.push_back({0x0409, 1200,
                            {{"FileDescription", "Veliro demo client setup"},
                             {"FileVersion", kClientVersion},
                             {"ProductVersion", kClientVersion}}});
  PeProgramLayout layout;
  layout.resources.push_back(
      {kInstallScriptType, kInstallScriptId, host::LANG_NEUTRAL, BuildInstallScript(records)});
  layout.resources.push_back({host::RT_VERSION, 1, 0x0409, BuildVersionResource(version)});
  return BuildPeProgram(layout);
}

std::string ReadProgram(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ContentError("cannot read the game program " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// "gz" lines for `files`, each with its member written below the patch folder.
std::string GzLines(const fs::path& patchFolder, const std::vector<ClientFile>& files) {
  std::string lines;
  for (const ClientFile& file : files) {
    const std::uint64_t compressed =
        WriteGzip(patchFolder / (HostRelative(file.path) + ".gz"), file.content);
    lines += std::string("gz ") + kListTime + " " + std::to_string(file.content.size()) + " " +
             std::to_string(compressed) + " " + file.path + "\r\n";
  }
  return lines;
}

std::string ConfigIni(const std::string& baseUrl) {
  return "; Launcher configuration of the Veliro demo\r\n"
         "[BaseUI]\r\n"
         "UI_URL=" + baseUrl + "/launcher/v2/main/index.html\r\n"
         "[Registry]\r\n"
         "RootCategory=0\r\n"
         "RegistryPath=Zantor\\Veliro\r\n"
         "RegistryInstallPath=InstallPath\r\n"
         "RegistryExecutePath=Execute\r\n"
         "RegistryGameCode=" + std::string(kDemoGameCode) + "\r\n"
         "[Download]\r\n"
         "DownloadURL=" + baseUrl + "/client/" + kPackageListName + ".ini\r\n"
         "[Install]\r\n"
         "InstallPath=C:\\Zantor\\Veliro\r\n"
         "[Patch]\r\n"
         "PatchDataRootURL=" + baseUrl + "/patch\r\n"
         "PatchInfo=" + baseUrl + "/patch/!patchlist.txt.gz\r\n"
         "[ETC]\r\n"
         "GameName=Veliro\r\n"
         "ServerType=FALSE\r\n"
         // Read only by launchers whose game code updates the launcher, which the demo's does not.
         "[Launcher]\r\n"
         "Version=0.0.0.1\r\n"
         "UpdateUrl=" + baseUrl + "/update/\r\n";
}

void Write(const DemoContentOptions& options) {
  const fs::path& root = options.output;
  const fs::path staging = fs::path(root.string() + ".staging");
  std::error_code ignored;
  fs::remove_all(root, ignored);
  fs::remove_all(staging, ignored);

  const std::vector<ClientFile> programPackage = {
      {kDemoGameProgram, ReadProgram(options.gameProgram), true},
      {"bin\\client.cfg", "[Client]\r\nServer=demo\r\nVersion=1.0.0\r\n"},
      {"readme.txt", "Veliro demo client, installed by the launcher from two packages.\r\n"},
  };
  const std::vector<ClientFile> dataPackage = {
      {"data\\world.pak", GameData(3 * 1024 * 1024, 7)},
      {"data\\maps\\harbor.map", GameData(512 * 1024, 11)},
      {"data\\old_intro.dat", GameData(64 * 1024, 13)},
  };
  const fs::path client = root / "client";
  WritePackage(staging / "package0", client / "VELIRO_000.Gz", programPackage);
  WritePackage(staging / "package1", client / "VELIRO_001.Gz", dataPackage);
  WriteFile(client / kInstallProgramName, InstallProgram());
  WriteFile(client / (std::string(kPackageListName) + ".ini"),
            std::string("[SETUP]\r\nCount=2\r\nExecute=") + kInstallProgramName +
                "\r\nFILE_0=VELIRO_000.Gz\r\nFILE_1=VELIRO_001.Gz\r\n"
                "[GZip]\r\nCount=" + std::to_string(programPackage.size() + dataPackage.size()) +
                "\r\n");

  // The patch brings two changed files and a new one, and removes one the packages installed.
  const std::vector<ClientFile> patched = {
      {"bin\\client.cfg", "[Client]\r\nServer=demo\r\nVersion=1.0.1\r\n"},
      {"data\\maps\\harbor.map", GameData(640 * 1024, 17)},
      {"data\\news.txt", "Patch 1.0.1: the harbor map grew, and the old intro is gone.\r\n"},
  };
  const fs::path patch = root / "patch";
  const std::string patchList = "; Veliro demo patch 1.0.1\r\n"
                                "dir data\r\n" +
                                GzLines(patch, patched) + "del data\\old_intro.dat\r\n";
  WriteGzip(patch / "!patchlist.txt.gz", patchList);

  // The check list names every file of a patched client; its members lie beside the patch's.
  std::vector<ClientFile> everything = {programPackage[0], programPackage[2], dataPackage[0]};
  everything.insert(everything.end(), patched.begin(), patched.end());
  WriteGzip(patch / "!checklist.txt.gz",
            "; Veliro demo check list 1.0.1\r\n" + GzLines(patch, everything));

  const std::string page = DemoPage();
  WriteFile(root / "launcher/v2/main/index.html", page);
  WriteFile(root / "launcher/v3/main/index.html", page);
  // The server state the launcher asks before the start: fields 3 to 6 all let the player in.
  // The address is made of the page's, the login token, the game code and the "r" value.
  WriteFile(root / "launcher/shutdown/demo-player" / kDemoGameCode / "index.html/1234567/O",
            "0^demo^pass^pass^pass^pass");
  WriteFile(root / "config.ini", ConfigIni(options.baseUrl));
  fs::remove_all(staging, ignored);
}

}  // namespace

std::string DemoLaunchParameters(const std::string& baseUrl) {
  return std::string(kDemoLaunchArguments) + ", " + kDemoGameCode + ", " + baseUrl + "/config.ini";
}

bool WriteDemoContent(const DemoContentOptions& options, std::string& error) {
  try {
    Write(options);
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

}  // namespace veliro::tools
