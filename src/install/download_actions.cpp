#include "install/download_actions.h"

#include <exception>

#include "base/error_codes.h"
#include "base/log.h"
#include "config/game_codes.h"
#include "config/server_text_file.h"
#include "install/disk_space_check.h"
#include "install/package_list.h"
#include "net/http_connection.h"
#include "net/http_file_size.h"
#include "platform/files.h"
#include "platform/last_error.h"

namespace veliro {
namespace {

// The size of a local file; 0 when it is missing.
std::uint64_t LocalSize(const std::string& path) { return host::GetFileSize(path).value_or(0); }

// The file names of a package list: the install program first, then the packages.
std::vector<std::string> ListedFiles(const PackageList& list) {
  std::vector<std::string> names{list.execute};
  names.insert(names.end(), list.files.begin(), list.files.end());
  return names;
}

}  // namespace

BOOL CDownloadAction::Run(LAUNCHER_CONFIG* pConfig) {
  SetError(0);
  m_hMainWnd = pConfig->hMainWnd;
  const std::string gameCode = pConfig->szGameCode.str();
  if (UsesPackageInstall(gameCode) && pConfig->szDownloadURL.str().find(".ini") != std::string::npos) {
    if (!FetchPackageList(*pConfig)) return FALSE;
  }
  m_strDownloadURL = pConfig->szDownloadURL.str();
  m_strDownloadPath = pConfig->szDownloadPath.str();
  if (CheckDiskFreeSpace(gameCode, pConfig->szInstallPath.str()) != 0) return FALSE;
  pConfig->szDownloadPath = m_strDownloadPath;
  return TRUE;
}

BOOL CDownloadAction::FetchPackageList(LAUNCHER_CONFIG& config) {
  constexpr const char* kTag = "CDownloadAction::DownloadIniFile";
  SetError(0);
  std::string body;
  if (!HttpConnection(body, config.szDownloadURL.str())) {
    WRITE_LOG(kTag, "HttpConnection Error(%d).", static_cast<int>(host::GetLastError()));
    SetError(ERROR_PACKAGE_LIST_FETCH);
    return FALSE;
  }
  if (config.szDownloadPath.str().empty()) {
    const std::string folder = TemporaryFolderOf(config.szInstallPath.str());
    if (!host::CreateDirectories(folder)) {
      // Silent in the original, which left the window waiting; the player is told instead.
      WRITE_LOG(kTag, "CreateDirectory Error(%d) : %s", static_cast<int>(host::GetLastError()),
                folder.c_str());
      SetError(ERROR_LOCAL_FILE);
      return FALSE;
    }
    config.szDownloadPath = folder;
  }
  const std::string localList = config.szDownloadPath.str() + "\\" + SplitUrl(config.szDownloadURL.str()).name;
  if (!StoreServerTextFile(localList, body)) {
    WRITE_LOG(kTag, "Local file Error(%d) : %s", static_cast<int>(host::GetLastError()), localList.c_str());
    SetError(ERROR_LOCAL_FILE);
    return FALSE;
  }
  return TRUE;
}

int CDownloadAction::CheckDiskFreeSpace(const std::string& /*gameCode*/, const std::string& installFolder) {
  constexpr const char* kTag = "CDownloadAction::CheckDiskFreeSpace";
  try {
    WRITE_LOG(kTag, "start.");
    WRITE_LOG_TEXT(kTag, m_strDownloadPath);
    if (m_strDownloadPath.empty()) {
      m_strDownloadPath = TemporaryFolderOf(installFolder);
      host::CreateDirectories(m_strDownloadPath);
    }
    const UrlParts url = SplitUrl(m_strDownloadURL);
    const PackageList list = PackageList::Read(m_strDownloadPath + "\\" + url.name);
    WRITE_LOG(kTag, "nFileCnt : %d", list.count);
    if (list.count == 0) {
      WRITE_LOG(kTag, "end.");
      return 0;
    }
    // What the server holds, and of it what has not arrived yet: partial files of an earlier run
    // need only their rest, so a nearly finished download is not refused for want of the whole.
    std::uint64_t total = 0;
    std::uint64_t stillToFetch = 0;
    for (const std::string& name : ListedFiles(list)) {
      std::uint64_t size = 0;
      DWORD error = 0;
      if (!HttpGetFileSize(url.folder + name, size, error)) size = 0;
      total += size;
      const std::uint64_t present = LocalSize(m_strDownloadPath + "\\" + name);
      stillToFetch += present < size ? size - present : 0;
    }
    const int result = CheckFreeSpaceFor(kTag, total, stillToFetch, m_strDownloadPath);
    SetError(result);
    return result;
  } catch (const std::exception& exception) {
    WRITE_LOG(kTag, "Exception Error : %.1024s", exception.what());
    SetError(ERROR_DISK_SPACE_QUERY);
    return ERROR_DISK_SPACE_QUERY;
  }
}

BOOL CInstallPackageAction::Run(LAUNCHER_CONFIG* pConfig) {
  SetError(0);
  m_hMainWnd = pConfig->hMainWnd;
  m_strDownloadURL = pConfig->szDownloadURL.str();
  m_strDownloadPath = pConfig->szDownloadPath.str();
  return CheckDiskFreeSpace(pConfig->szGameCode.str(), pConfig->szInstallPath.str()) == 0;
}

int CInstallPackageAction::CheckDiskFreeSpace(const std::string& /*gameCode*/,
                                              const std::string& installFolder) {
  constexpr const char* kTag = "CInstallPackageAction::CheckDiskFreeSpace";
  try {
    WRITE_LOG(kTag, "start.");
    WRITE_LOG_TEXT(kTag, m_strDownloadPath);
    const PackageList list = PackageList::Read(m_strDownloadPath + "\\" + SplitUrl(m_strDownloadURL).name);
    WRITE_LOG(kTag, "nFileCnt : %d", list.count);
    if (list.count == 0) {
      WRITE_LOG(kTag, "end.");
      return 0;
    }
    std::uint64_t total = 0;
    for (const std::string& name : ListedFiles(list)) total += LocalSize(m_strDownloadPath + "\\" + name);
    // The packages are local: all of them is still to be unpacked into the install folder.
    const int result = CheckFreeSpaceFor(kTag, total, total, installFolder);
    SetError(result);
    return result;
  } catch (const std::exception& exception) {
    WRITE_LOG(kTag, "Exception Error : %.1024s", exception.what());
    SetError(ERROR_DISK_SPACE_QUERY);
    return ERROR_DISK_SPACE_QUERY;
  }
}

BOOL CInstallAction::Run(LAUNCHER_CONFIG* pConfig) {
  SetError(0);
  m_hMainWnd = pConfig->hMainWnd;
  m_strDownloadPath = pConfig->szDownloadPath.str();
  m_strInstallPath = pConfig->szInstallPath.str();
  return TRUE;
}

}  // namespace veliro
