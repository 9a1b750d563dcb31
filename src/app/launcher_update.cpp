/*
 * Decides at start-up whether the launcher replaces itself, and prepares the replacement. Check
 * finishes any swap left pending, downloads the server's INI, reads its Version and UpdateUrl, and
 * only when the server's version is newer calls DownloadLauncherUpdate. That method fills the
 * members in a fixed order: first the folders and file list, then CheckDownloads and the ready
 * marker read them, and WriteUpdateBatch copies them into the script's input. Check returns true
 * only when the start may go on, and every path after an update is found returns false.
 */
#include "app/launcher_update.h"

#include <unistd.h>

#include <ctime>

#include "app/host_options.h"
#include "app/launcher_version.h"
#include "app/update_batch.h"
#include "app/update_swap.h"
#include "base/launcher_folder.h"
#include "base/log.h"
#include "base/message_box.h"
#include "base/resource_manager.h"
#include "net/http_manager.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/last_error.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace veliro {
namespace {

constexpr const char* kTag = "CVAVezedudoApp::UpdateLauncher";
constexpr std::size_t kIniValueCapacity = 260;
constexpr std::string_view kUpdateIniName = "401107";

std::string Text(int id) { return ResourceManager::Instance().LoadString(id); }

}  // namespace

CLauncherUpdate::CLauncherUpdate(std::filesystem::path program) : m_program(std::move(program)) {}

bool CLauncherUpdate::Check(std::string_view configUrl, const std::vector<std::string>& arguments) {
  const std::filesystem::path folder = m_program.parent_path();
  // An update that a kill interrupted is finished first; the launcher then starts as the new one.
  if (FinishPendingUpdate(folder) == UpdateSwap::Completed) {
    WRITE_LOG(kTag, "An interrupted update is finished; the new launcher starts.");
    RestartLauncher(m_program, arguments);
  }

  const std::string iniPath = LauncherFilePath(kUpdateIniName);
  if (!CHttpManager().Download(configUrl, iniPath)) {
    WRITE_LOG(kTag, "Launcher data Download Error");
    ShowMessageBox(MSGBOX_INFORMATION, Text(142), Text(230));
    return false;
  }
  const std::string version = host::GetPrivateProfileString("Launcher", "Version", "", kIniValueCapacity, iniPath);
  if (version.empty()) {
    ShowMessageBox(MSGBOX_INFORMATION, Text(142), Text(231));
    // The INI is deleted as soon as it has been read, on this empty-version path and after
    // UpdateUrl below, so no copy is left beside the launcher.
    host::DeleteFile(iniPath);
    return false;
  }
  m_strUpdateURL = host::GetPrivateProfileString("Launcher", "UpdateUrl", "", kIniValueCapacity, iniPath);
  host::DeleteFile(iniPath);
  if (m_strUpdateURL.empty()) {
    ShowMessageBox(MSGBOX_INFORMATION, Text(142), Text(232));
    return false;
  }
  // A server version that is equal or older lets the start go on with the current launcher.
  if (!NeedLauncherUpdate(version)) return true;

  WRITE_LOG(kTag, "Launcher Version %s is available.", version.c_str());
  const std::string commandLine = LauncherArgumentPart(arguments);
  if (!DownloadLauncherUpdate(commandLine)) {
    ShowMessageBox(MSGBOX_INFORMATION, Text(142), "Launcher Update Fail.");
    return false;
  }
  ShowMessageBox(MSGBOX_INFORMATION, "", Text(233));
  // The applier takes the script's place: it waits for this process to end, swaps and restarts.
  if (!StartUpdateApplier(m_program, folder, ::getpid(), arguments)) {
    WRITE_LOG(kTag, "The updater cannot be started; the next start finishes the update.");
  }
  // Returns false even when the applier started, because this process must end before the applier
  // can replace its files. When the applier did not start, the files are still marked ready for
  // the next start.
  return false;
}

// A program without a version resource always counts as outdated, so it is replaced. The log
// splits each word into two 16-bit parts, so a high word of 0x00020003 prints as 2.3.
BOOL CLauncherUpdate::NeedLauncherUpdate(std::string_view serverVersion) const {
  const auto own = ProgramFileVersion(host::ToWindowsPath(m_program));
  if (!own) return TRUE;
  WRITE_LOG(kTag, "Launcher Version %u.%u.%u.%u", own->high >> 16, own->high & 0xFFFF, own->low >> 16,
            own->low & 0xFFFF);
  return IsServerVersionNewer(*own, serverVersion) ? TRUE : FALSE;
}

BOOL CLauncherUpdate::DownloadLauncherUpdate(std::string_view commandLineArguments) {
  m_strTargetDir = host::ToWindowsPath(m_program.parent_path());
  // The folder always ends with a backslash, so names can be appended directly; an empty path
  // becomes a lone backslash.
  if (m_strTargetDir.empty() || m_strTargetDir.back() != '\\') m_strTargetDir += '\\';
  const std::string downloadDir = m_strTargetDir + std::string(kUpdateFolderName) + "\\";
  // On this host the launcher program keeps its own file name; the modules keep theirs.
  m_arrUpdateFiles = {m_program.filename().string(), "VAVezedudoVELIRO.dll", "resSEA.dll", "resTHA.dll",
                      "resTHI.dll"};
  // A folder that cannot be made is only logged; the downloads below are still tried.
  if (!host::IsDirectory(downloadDir) && !host::CreateDirectories(downloadDir)) {
    WRITE_LOG(kTag, "CreateDirectory Error(%d)", static_cast<int>(host::GetLastError()));
  }
  // A marker of an earlier, unfinished round must not vouch for this round's files.
  host::DeleteFile(downloadDir + std::string(kUpdateReadyName));
  // Files are fetched in list order, with the program file first because CheckDownloads checks
  // front(). The first failure ends the round, and files fetched before it stay in the download
  // folder.
  for (const std::string& file : m_arrUpdateFiles) {
    if (!CHttpManager().Download(m_strUpdateURL + file, downloadDir + file)) {
      WRITE_LOG(kTag, "Download Fail : %s", file.c_str());
      ShowMessageBox(MSGBOX_INFORMATION, "", "Download Fail : " + file);
      return FALSE;
    }
  }
  m_strBatchPath = m_strTargetDir + std::string(kUpdateBatchName);
  // CheckDownloads and WriteUpdateBatch both read these two paths, so they are set before either
  // runs.
  m_strTempDir = downloadDir;
  if (!CheckDownloads()) return FALSE;
  // The same timestamp goes into both the ready marker and the script's input, which ties the two
  // to this round.
  m_nTimeValue = static_cast<std::uint64_t>(std::time(nullptr));
  if (!MarkUpdateReady(m_program.parent_path(), PreparedUpdate{m_nTimeValue, m_arrUpdateFiles})) {
    WRITE_LOG(kTag, "The update files cannot be made ready.");
    return FALSE;
  }
  return WriteUpdateBatch(m_strBatchPath, host::ToWindowsPath(m_program), commandLineArguments);
}

bool CLauncherUpdate::CheckDownloads() {
  // A path that cannot be mapped to the host fails the check, just like a file that is not a
  // program.
  const auto downloaded = host::ToHostPath(m_strTempDir + m_arrUpdateFiles.front());
  if (!downloaded || !host::IsProgramFile(*downloaded)) {
    WRITE_LOG(kTag, "The new launcher is not a program: %s", m_arrUpdateFiles.front().c_str());
    ShowMessageBox(MSGBOX_INFORMATION, "", "Download Fail : " + m_arrUpdateFiles.front());
    return false;
  }
  return true;
}

BOOL CLauncherUpdate::WriteUpdateBatch(std::string_view batchPath, std::string_view programPath,
                                       std::string_view arguments) {
  UpdateBatchInput input;
  input.files = m_arrUpdateFiles;
  input.tempDir = m_strTempDir;
  input.targetDir = m_strTargetDir;
  input.batchPath = std::string(batchPath);
  input.programPath = std::string(programPath);
  input.arguments = std::string(arguments);
  input.timeValue = m_nTimeValue;
  return WriteUpdateBatchFile(batchPath, BuildUpdateBatch(input));
}

}  // namespace veliro
