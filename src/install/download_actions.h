#pragma once
// The actions that prepare a client install on the window thread: fetch the package list, size
// what is to come and check the disk (CDownloadAction), check the disk for a full-data folder
// that already holds every package (CInstallPackageAction), and record the folders before the
// install job (CInstallAction).

#include <string>

#include "config/base_action.h"

namespace veliro {

class CDownloadAction final : public CSingleAction<CDownloadAction> {
 public:
  BOOL Run(LAUNCHER_CONFIG* pConfig) override;
  // 0 when the download folder's disk holds what is still to fetch; else the error code, also set.
  int CheckDiskFreeSpace(const std::string& gameCode, const std::string& installFolder);

 private:
  BOOL FetchPackageList(LAUNCHER_CONFIG& config);

  host::HWND m_hMainWnd = host::kNoWindow;
  std::string m_strDownloadURL;
  std::string m_strDownloadPath;
};

class CInstallPackageAction final : public CSingleAction<CInstallPackageAction> {
 public:
  BOOL Run(LAUNCHER_CONFIG* pConfig) override;
  // 0 when the install folder's disk holds twice the local packages; else the error code, also set.
  int CheckDiskFreeSpace(const std::string& gameCode, const std::string& installFolder);

 private:
  host::HWND m_hMainWnd = host::kNoWindow;
  std::string m_strDownloadURL;
  std::string m_strDownloadPath;
};

class CInstallAction final : public CSingleAction<CInstallAction> {
 public:
  BOOL Run(LAUNCHER_CONFIG* pConfig) override;

  const std::string& DownloadFolder() const noexcept { return m_strDownloadPath; }
  const std::string& InstallFolder() const noexcept { return m_strInstallPath; }

 private:
  host::HWND m_hMainWnd = host::kNoWindow;
  std::string m_strDownloadPath;
  std::string m_strInstallPath;
};

}  // namespace veliro
