/*
 * Runs the install job: it reads the script embedded in the install program, builds its macros,
 * and extracts either every package named by the program's package list or, without one, the
 * program itself as an archive. It then syncs the install folder, runs the extra and script
 * commands, and, except for full-data installs, deletes the downloaded files. m_filesToRemove
 * collects the setup program, the list file and each package as they are met, so a failure deletes
 * only what was reached. OnExtractProgress is the archive's callback and reaches the job through
 * its `self` pointer.
 */
#include "install/install_package.h"

#include <exception>
#include <optional>

#include "archive/zip_archive.h"
#include "base/error_codes.h"
#include "base/log.h"
#include "install/install_script.h"
#include "install/package_list.h"
#include "patch/macro_table.h"
#include "patch/patch_command_parser.h"
#include "patch/system_folder_macros.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/pe_resources.h"
#include "platform/registry.h"

namespace veliro {
namespace {

constexpr const char* kTag = "InstallPackage::Action";

// The script of the install program: empty when it carries none, nullopt when the program cannot
// be read as a program or its script is damaged.
std::optional<InstallScript> ReadInstallScript(const std::string& programPath) {
  std::optional<host::PeResources> program = host::PeResources::Open(programPath);
  if (!program) return std::nullopt;
  // The script is a resource of type "SOURCEDATA" and id 200; a program without it installs with
  // an empty script rather than failing.
  const std::optional<std::string> resource = program->Find("SOURCEDATA", 200);
  if (!resource) return InstallScript{};
  return InstallScript::Parse(*resource);
}

MacroTable InstallMacros(const std::string& installFolder, const InstallScript& script) {
  MacroTable macros;
  macros.Add("InstallPath", installFolder);
  if (!script.uninstallerPath.empty()) macros.Add("UninstallerPath", script.uninstallerPath);
  if (!script.uninstallerName.empty()) macros.Add("UninstallerName", script.uninstallerName);
  // Execute always joins the install folder with the script's program name, even when that name is
  // empty.
  macros.Add("Execute", installFolder + "\\" + script.executeName);
  macros.Add("Version", script.version);
  AddSystemFolderMacros(macros);
  return macros;
}

}  // namespace

BOOL InstallPackageJob::OnExtractProgress(DWORD /*totalBytes*/, DWORD writtenBytes, void* self) {
  auto& job = *static_cast<InstallPackageJob*>(self);
  // In single-file mode m_nDone is bytes: entries already extracted plus this entry's written
  // bytes. In multi-file mode m_nDone counts entries and is advanced by ExtractArchive instead.
  if (!job.m_bMultiFile) job.m_progress.m_nDone = job.m_progress.m_nCompleted + writtenBytes;
  job.m_progress.m_nStepDone = writtenBytes;
  job.m_progress.m_strInstallItem = job.m_strCurrentFile;
  job.m_progress.Notify();
  // Returning TRUE each time lets extraction continue; stopping is left to the archive's stop
  // request.
  return TRUE;
}

bool InstallPackageJob::ExtractArchive(const std::string& archivePath, bool multiFile,
                                       const JobContext& context) {
  CZipArchive archive;
  archive.SetStopRequest(context.stop());
  archive.Open(archivePath);
  std::vector<DWORD> sizes;
  CZipFileHeader header;
  // The first pass collects uncompressed sizes, skipping entries whose header cannot be read. In
  // single-file mode it also sets the byte total before any extraction.
  for (std::uint16_t index = 0; index < archive.GetCount(); ++index) {
    if (!archive.GetFileInfo(header, index)) continue;
    sizes.push_back(header.m_uUncomprSize);
    if (!multiFile) {
      m_strCurrentFile = m_strInstallPath + "\\" + header.GetFileName();
      WRITE_LOG_TEXT(kTag, m_strCurrentFile);
    }
  }
  if (!multiFile) {
    std::uint64_t total = 0;
    for (const DWORD size : sizes) total += size;
    m_progress.m_nTotal = total;
    m_progress.m_nCompleted = 0;
  }
  for (std::uint16_t index = 0; index < sizes.size(); ++index) {
    // The stop request is checked before and after each entry; a stop returns false, and Run ends
    // without an error to show.
    if (context.StopRequested()) return false;
    if (multiFile && archive.GetFileInfo(header, index)) {
      m_strCurrentFile = m_strInstallPath + "\\" + header.GetFileName();
      WRITE_LOG_TEXT(kTag, m_strCurrentFile);
    }
    m_progress.m_nStepTotal = sizes[index];
    archive.ExtractFile(index, m_strInstallPath, TRUE, {}, &OnExtractProgress, this, 65536);
    if (context.StopRequested()) return false;
    // Example for multi-file mode: with [GZip] Count at 10, after three entries across any
    // packages m_nDone is 3 of 10.
    if (multiFile) m_progress.m_nDone += 1;
    m_progress.m_nCompleted += sizes[index];
  }
  archive.Close();
  return true;
}

void InstallPackageJob::DeleteDownloadedFiles() const {
  for (const std::string& path : m_filesToRemove)
    if (!path.empty()) host::DeleteFile(path);
}

JobOutcome InstallPackageJob::Run(const JobContext& context) {
  try {
    WRITE_LOG(kTag, "Install Action start.");
    if (m_strInstallPath.empty()) {
      WRITE_LOG(kTag, "Install path is NULL.");
      return JobOutcome{false, false, ERROR_INSTALL_FOLDER, {}, {}};
    }
    WRITE_LOG(kTag, "CWorkerImp::WORK_START");
    m_progress.m_nStage = STATUS_STARTED;
    m_progress.m_nDone = 0;
    m_progress.m_nStepDone = 0;
    m_progress.Notify();

    std::vector<std::string> commands;
    for (const std::string& line : m_extraCommands)
      if (!line.empty()) commands.push_back(line);
    // The setup program is listed first, so even a script failure deletes it unless the install is
    // full-data.
    m_filesToRemove.push_back(m_strSetupPath);

    WRITE_LOG(kTag, "Install Step 1.");
    WRITE_LOG(kTag, "LoadLibrary in");
    const std::optional<InstallScript> script = ReadInstallScript(m_strSetupPath);
    WRITE_LOG(kTag, "LoadLibrary out");
    if (!script) {
      WRITE_LOG(kTag, "Read failed is install file.");
      // Files from the full-data folder are the player's own and stay even when unreadable.
      if (!m_bFullData) DeleteDownloadedFiles();
      return JobOutcome{false, false, ERROR_INSTALL_PROGRAM, {}, {}};
    }
    // Extra commands run before the script's own, in the order given.
    commands.insert(commands.end(), script->commands.begin(), script->commands.end());

    WRITE_LOG(kTag, "Install Step 2.");
    const MacroTable macros = InstallMacros(m_strInstallPath, *script);
    m_progress.m_nStage = STATUS_WORKING;

    const std::size_t slash = m_strSetupPath.rfind('\\');
    // The folder keeps its trailing backslash. For "C:\dl\setup.exe" and a list name "pkg" the
    // list is "C:\dl\pkg.ini"; a path without a backslash gives a name relative to the current
    // folder.
    const std::string folder = slash == std::string::npos ? std::string() : m_strSetupPath.substr(0, slash + 1);
    const std::string listPath = folder + script->packageListName + ".ini";
    m_filesToRemove.push_back(listPath);
    const PackageList list = PackageList::Read(listPath);
    // Progress total for multi-file mode: entries across all packages, read from [GZip] Count
    // rather than counted from the archives.
    const UINT entryCount = host::GetPrivateProfileInt("GZip", "Count", 0, listPath);

    WRITE_LOG(kTag, "Install Step 3.");
    // A list naming no packages means the setup program carries the client itself.
    if (list.count > 0) {
      WRITE_LOG(kTag, "Part 1. Multi file install.");
      m_bMultiFile = true;
      m_progress.m_nCompleted = 0;
      m_progress.m_nDone = 0;
      m_progress.m_nTotal = entryCount;
      for (const std::string& name : list.files) {
        const std::string packagePath = folder + name;
        // The path is recorded before the name check, so an empty name still adds the bare folder,
        // which the delete loop then tries to remove.
        m_filesToRemove.push_back(packagePath);
        if (name.empty()) {
          WRITE_LOG(kTag, "Package file is Empty.");
          return JobOutcome{false, false, ERROR_PACKAGE_NAME, {}, {}};
        }
        // A stopped extraction returns without deleting anything, so the packages remain for a
        // later install.
        if (!ExtractArchive(packagePath, true, context)) return JobOutcome{false, false, 0, {}, {}};
      }
    } else {
      WRITE_LOG(kTag, "Part 2. Single file install.");
      if (!ExtractArchive(m_strSetupPath, false, context)) return JobOutcome{false, false, 0, {}, {}};
    }
    // Entries are committed without a sync each; one sync makes the whole client durable before
    // the downloads that could rebuild it are deleted.
    host::SyncFileSystemOf(m_strInstallPath);

    WRITE_LOG(kTag, "Install Step 4. Execute Command.");
    for (const std::string& line : commands) {
      // Lines that produce no command are skipped silently, and a command's result does not stop
      // the install.
      if (std::unique_ptr<CPatchCommand> command = CreateInstallCommand(line, macros)) {
        command->Execute(JobContext{nullptr, context.transfer});
      }
    }

    if (m_bFullData) {
      WRITE_LOG(kTag, "Install Torrent");
    } else {
      DeleteDownloadedFiles();
    }
    m_progress.m_nStage = STATUS_CLOSE;
    m_progress.Notify();
    // The FULLDATA key under LocalMachine is removed only after a successful install.
    host::RegistryKey::DeleteTree(host::RegistryRoot::LocalMachine, "SOFTWARE\\Zantor\\FULLDATA");
    WRITE_LOG(kTag, "CWorkerImp::WORK_END");
    WRITE_LOG(kTag, "Install Action end.");
    return JobOutcome{true, true, 0, {}, {}};
  } catch (const std::exception& exception) {
    WRITE_LOG(kTag, "Exception Error : %.1024s", exception.what());
    // The reader's errors (a damaged entry, a name that leaves the install folder, a full disk)
    // carry no launcher code; the player is told the install failed, and at which file, rather
    // than see nothing.
    return JobOutcome{false, false, ERROR_INSTALL_UNKNOWN, m_strCurrentFile, {}};
  }
}

}  // namespace veliro
