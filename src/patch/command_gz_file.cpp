/*
 * Fetches the compressed form of a listed file and puts its content in place. Execute downloads
 * "<url>.gz" to "<target>.gz", or to "<temporary>.gz" when config.ini names an add-on game code.
 * InstallDownloaded then either unpacks straight onto the target or, with the module loaded,
 * unpacks to the temporary file and lets ExcuteGzFile hand it to the module's store. Both methods
 * re-read the game code.
 */
#include "patch/command_gz_file.h"

#include <optional>

#include "base/log.h"
#include "net/orlune_file.h"
#include "net/target_transfer.h"
#include "patch/addon_mode.h"
#include "patch/file_preparation.h"
#include "patch/handler_download_progress.h"
#include "patch/un_gz.h"
#include "patch/vavezedudo_addon.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace veliro {

namespace {

constexpr std::string_view kGzSuffix = ".gz";

// The size of a file as the log shows it (32 bits), or nullopt after logging that it is missing.
std::optional<int> LoggedFileSize(int line, const std::string& path) {
  const auto size = host::GetFileSize(path);
  if (!size) {
    WriteLog(ProcessLog(), "CCommandGZFile::ExcuteGzFile", line, "File not found (%s).",
             path.c_str());
    return std::nullopt;
  }
  // Only the low 32 bits are shown: a 5,000,000,000-byte file logs as 705032704.
  return static_cast<int>(static_cast<std::uint32_t>(*size));
}

// Fetches the compressed file into place; the progress display names the file being fetched.
// A failed download leaves what arrived, which the next attempt continues.
bool DownloadCompressed(const std::string& compressedPath, const std::string& url,
                        const JobContext& context) {
  COrluneFile target;
  target.SetFilePath(compressedPath);
  target.SetUrl(url);
  std::optional<HandlerDownloadProgress> progress;
  if (context.progress) {
    // The item name is set before the handler is made from the context's progress.
    context.progress->m_strItem = DisplayedFileName(url);
    progress.emplace(*context.progress);
  }
  // The size query must succeed before the download starts; without a progress display, null is
  // passed.
  return TargetSize(target, context.transfer) &&
         TargetDownload(target, progress ? &*progress : nullptr, context.transfer);
}

}  // namespace

std::string DisplayedFileName(std::string_view url) {
  const auto separator = url.find_last_of("/\\:");
  std::string_view name = separator == std::string_view::npos ? url : url.substr(separator + 1);
  if (name.ends_with(kGzSuffix)) name.remove_suffix(kGzSuffix.size());
  return std::string(name);
}

CCommandGZFile::CCommandGZFile(FileCommandPaths paths, const SYSTEMTIME& listTime,
                               std::uint64_t fileSize, std::uint64_t compressedSize,
                               CompareMode timeMode, CompareMode sizeMode)
    : CCommandFile(std::move(paths), listTime, fileSize, timeMode, sizeMode),
      m_ullCompressedSize(compressedSize) {}

int CCommandGZFile::Execute(const JobContext& context) {
  const bool addOnGameCode = IsAddOnGameCode(ReadConfiguredGameCode());
  const std::string& localBase = addOnGameCode ? m_strTempPath : m_strTargetPath;
  CreateFolderPath(host::WindowsParentFolder(localBase));
  const std::string compressedPath = localBase + std::string(kGzSuffix);
  // A read-only leftover from an earlier attempt is made writable so the download can continue it.
  if (host::PathExists(compressedPath)) ClearReadOnly(compressedPath);
  if (!DownloadCompressed(compressedPath, m_strUrl + std::string(kGzSuffix), context)) return 0;
  WRITE_LOG("CCommandGZFile::Execute", "TargetDownload out");
  ClearReadOnly(m_strTargetPath);
  return InstallDownloaded(compressedPath, context);
}

int CCommandGZFile::InstallDownloaded(const std::string& compressedPath,
                                      const JobContext& context) {
  const bool addOnGameCode = IsAddOnGameCode(ReadConfiguredGameCode());
  if (addOnGameCode) ClearReadOnly(m_strTempPath);
  // With an add-on game code but no module loaded, the file downloaded next to the temporary path
  // is still unpacked onto the target itself.
  if (!addOnGameCode || !g_VAVezedudoAddOn.IsLoaded()) {
    // UnGz receives the job's stop state; any failure returns 0 before the target is re-timed.
    if (!UnGz(compressedPath, m_strTargetPath, context.stop())) return 0;
    ApplyListTime(m_strTargetPath);
    return 1;
  }
  if (ExcuteGzFile(compressedPath, m_strTempPath, context) == 0) {
    WRITE_LOG("CCommandGZFile::Execute", "ExcuteGzFile Error");
    return 0;
  }
  WRITE_LOG("CCommandGZFile::Execute", "ExcuteGzFile out");
  return 1;
}

int CCommandGZFile::ExcuteGzFile(const std::string& compressedPath,
                                 const std::string& temporaryPath, const JobContext& context) {
  if (const auto size = LoggedFileSize(__LINE__, compressedPath)) {
    WRITE_LOG("CCommandGZFile::ExcuteGzFile", "Gz File Size (%d).", *size);
  }
  // If unpacking fails, nothing is deleted and 0 is returned.
  if (!UnGz(compressedPath, temporaryPath, context.stop())) return 0;
  if (const auto size = LoggedFileSize(__LINE__, temporaryPath)) {
    WRITE_LOG("CCommandGZFile::ExcuteGzFile", "Target File Size (%d).", *size);
  }
  host::DeleteFile(compressedPath);
  // The temporary file gets the list time first because the store's file takes the source's
  // last-write time, which the next NeedUpdate compares with the list.
  ApplyListTime(temporaryPath);
  const bool updated = g_VAVezedudoAddOn.UpdateFileFromSrcFile(m_strTargetPath, temporaryPath);
  if (!updated) {
    WRITE_LOG("CCommandGZFile::ExcuteGzFile", "File updates failed (%s).",
             m_strTargetPath.c_str());
  }
  // The temporary copy is removed whether or not the store accepted it.
  host::DeleteFile(temporaryPath);
  return updated ? 1 : 0;
}

}  // namespace veliro
