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

// What a file of the list weighs: its whole size, and the part of it that is still to come.
struct FileWeight {
  std::uint64_t total = 0;
  std::uint64_t stillToCome = 0;
};

// The check both actions make: the files of the list in `downloadFolder` weighed by `weigh`, then
// the free space where `measuredFolder` is. Sets and returns the action's error code.
template <class Weigh>
int CheckListedFiles(CBaseAction& action, const char* tag, const std::string& downloadFolder,
                     const std::string& downloadUrl, const std::string& measuredFolder, Weigh weigh) {
  try {
    const UrlParts url = SplitUrl(downloadUrl);
    const PackageList list = PackageList::Read(downloadFolder + "\\" + url.name);
    WRITE_LOG(tag, "nFileCnt : %d", list.count);
    if (list.count == 0) {
      WRITE_LOG(tag, "end.");
      return 0;
    }
    FileWeight sum;
    for (const std::string& name : ListedFiles(list)) {
      const FileWeight weight = weigh(url.folder + name, downloadFolder + "\\" + name);
      sum.total += weight.total;
      sum.stillToCome += weight.stillToCome;
    }
    const int result = CheckFreeSpaceFor(tag, sum.total, sum.stillToCome, measuredFolder);
    action.SetError(result);
    return result;
  } catch (const std::exception& exception) {
    WRITE_LOG(tag, "Exception Error : %.1024s", exception.what());
    action.SetError(ERROR_DISK_SPACE_QUERY);
    return ERROR_DISK_SPACE_QUERY;
  }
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
  WRITE_LOG(kTag, "start.");
  WRITE_LOG_TEXT(kTag, m_strDownloadPath);
  if (m_strDownloadPath.empty()) {
    m_strDownloadPath = TemporaryFolderOf(installFolder);
    host::CreateDirectories(m_strDownloadPath);
  }
  // Partial files of an earlier run need only their rest, so a nearly finished download is not
  // refused for want of the whole; the space is measured where the files land.
  return CheckListedFiles(*this, kTag, m_strDownloadPath, m_strDownloadURL, m_strDownloadPath,
                          [](const std::string& url, const std::string& local) {
                            std::uint64_t size = 0;
                            DWORD error = 0;
                            if (!HttpGetFileSize(url, size, error)) size = 0;
                            const std::uint64_t present = LocalSize(local);
                            return FileWeight{size, present < size ? size - present : 0};
                          });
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
  WRITE_LOG(kTag, "start.");
  WRITE_LOG_TEXT(kTag, m_strDownloadPath);
  // The packages are local: all of them is still to be unpacked into the install folder.
  return CheckListedFiles(*this, kTag, m_strDownloadPath, m_strDownloadURL, installFolder,
                          [](const std::string& /*url*/, const std::string& local) {
                            const std::uint64_t size = LocalSize(local);
                            return FileWeight{size, size};
                          });
}

BOOL CInstallAction::Run(LAUNCHER_CONFIG* pConfig) {
  SetError(0);
  m_hMainWnd = pConfig->hMainWnd;
  m_strDownloadPath = pConfig->szDownloadPath.str();
  m_strInstallPath = pConfig->szInstallPath.str();
  return TRUE;
}

}  // namespace veliro
