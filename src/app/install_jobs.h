#pragma once
// The install route's jobs on the worker thread: the package download (CInstallDownload) and the
// package install (InstallPackage). The work itself lives in src/install; these give it the
// thread's stop request and turn its outcome into the window's report.

#include <memory>
#include <string>
#include <vector>

#include "app/callback_handler.h"
#include "app/file_queue.h"
#include "app/worker_imp.h"
#include "install/install_download.h"
#include "install/install_package.h"
#include "platform/window_messages.h"

namespace veliro {

class CInstallDownload final : public CWorkerImp {
 public:
  // The queue and the handler belong to the action manager and outlive the job.
  CInstallDownload(CFileQueue* pQueue, CallBackHandler* pCallBack, host::HWND hMainWnd);

  BOOL Action() override;
  void ActionError(int nCode) override;

 private:
  CFileQueue* m_pQueue;
  CallBackHandler* m_pCallBack;
  host::HWND m_hMainWnd;
};

class InstallPackage final : public CWorkerImp {
 public:
  InstallPackage(CallBackHandler* pCallBack, const std::vector<std::string>* pFavorites,
                 host::HWND hMainWnd, BOOL bFullData);

  void SetInstallPath(std::string folder) { m_job.SetInstallFolder(std::move(folder)); }
  void SetSetupPath(std::string path) { m_job.SetInstallProgram(std::move(path)); }

  BOOL Action() override;
  void ActionError(int nCode) override;

 private:
  CallBackHandler* m_pCallBack;
  host::HWND m_hMainWnd;
  InstallPackageJob m_job;
};

}  // namespace veliro
