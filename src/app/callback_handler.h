#pragma once
// How a job on the worker thread reports to the window: it sets its stage and counters here and
// notifies; the action manager's notifications turn that into synchronous window messages.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace veliro {

class CActionManager;
class CallBackHandler;

// Which progress message a job's notices become.
inline constexpr int CALLBACK_KIND_DOWNLOAD = 2;
inline constexpr int CALLBACK_KIND_INSTALL = 4;
inline constexpr int CALLBACK_KIND_PATCH = 8;
inline constexpr int CALLBACK_KIND_FILECHECK = 22;

// Stages of a job's notices.
inline constexpr int STATUS_CREATED = 10;
inline constexpr int STATUS_STARTED = 20;
inline constexpr int STATUS_WORKING = 30;
inline constexpr int STATUS_CLOSE = 40;

// The error code 800: a job died of a fault.
inline constexpr int ERROR_JOB_FAULT = 800;

// The error record the window receives with WM_REPORT_ERROR.
struct ERROR_RECORD {
  int nCode = 0;
  std::string strFile;   // shown after the message when not empty
};

using StatusNotification = void (*)(CActionManager* pOwner, CallBackHandler* pHandler);
using ErrorNotification = void (*)(CActionManager* pOwner, ERROR_RECORD* pRecord);

class CallBackHandler {
 public:
  CallBackHandler(CActionManager* pOwner, StatusNotification pfnStatus, ErrorNotification pfnError);
  CallBackHandler(const CallBackHandler&) = delete;
  CallBackHandler& operator=(const CallBackHandler&) = delete;

  // Calls the status notification with the owner and this handler; set stage and counters first.
  void Notify();
  // Stores the code (and the file text) in the error record and calls the error notification.
  // Nothing happens without an error notification. A report without a file clears the file text
  // of an earlier one, so an old name is never shown with a new error.
  void ReportError(int nCode);
  void ReportError(int nCode, std::string_view file);

  CActionManager* Owner() const noexcept { return m_pOwner; }
  const ERROR_RECORD* ErrorRecord() const noexcept { return m_pErrorRecord.get(); }

  std::string m_strText;   // not used by the window
  std::uint64_t m_nDownloadTotal = 0;      // install download: sum of the expected sizes
  std::uint64_t m_nDownloadFileSize = 0;   // install download: expected size of the current file
  std::uint64_t m_nDownloadDone = 0;       // install download: bytes on disk and received
  int m_nKind = 0;
  int m_nStage = STATUS_CREATED;
  std::uint64_t m_nTotal = 0;       // install, patch, file check: size of all work
  std::uint64_t m_nStepTotal = 0;   // size of the current item
  std::uint64_t m_nDone = 0;        // work done so far
  std::uint64_t m_nStepDone = 0;    // work done on the current item
  std::uint64_t m_nCompleted = 0;   // install: bytes of entries extracted; patch: bytes received
  std::string m_strItem;            // current item of the patch and the file check
  std::string m_strInstallItem;     // current item of the install
  int m_nBrowserVersion = 6;        // the browser's major version, for the install download

 private:
  void Report();

  CActionManager* m_pOwner;
  StatusNotification m_pfnStatus;
  ErrorNotification m_pfnError;
  std::unique_ptr<ERROR_RECORD> m_pErrorRecord;
};

// done * 100 / total with done lowered to total when larger; 0 for an empty total.
int ProgressPercent(std::uint64_t done, std::uint64_t total) noexcept;
// The end of a patch or file check counts as success when its total is not 0 and all of it is done.
bool IsAllDone(const CallBackHandler& handler) noexcept;

}  // namespace veliro
