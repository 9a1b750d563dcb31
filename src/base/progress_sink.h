#pragma once
// Where a job reports: it sets its stage and counters here and notifies; what listens (the window,
// through the action manager's CallBackHandler, or a test) decides what to make of it.

#include <cstdint>
#include <string>
#include <string_view>

namespace veliro {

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

class ProgressSink {
 public:
  ProgressSink() = default;
  ProgressSink(const ProgressSink&) = delete;
  ProgressSink& operator=(const ProgressSink&) = delete;
  virtual ~ProgressSink() = default;

  // The stage or the counters moved: tell whoever listens. Set them first.
  virtual void Notify() = 0;
  // A failure with its error code, and the file it concerns when there is one.
  virtual void ReportError(int nCode, std::string_view file) = 0;
  void ReportError(int nCode) { ReportError(nCode, {}); }
  // A job that had nothing to measure in bytes shows both bars full: 100 of 100 everywhere.
  void ShowFullBar() noexcept { m_nTotal = m_nDone = m_nStepTotal = m_nStepDone = 100; }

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
};

// done * 100 / total with done lowered to total when larger; 0 for an empty total.
int ProgressPercent(std::uint64_t done, std::uint64_t total) noexcept;
// The end of a patch or file check counts as success when its total is not 0 and all of it is done.
bool IsAllDone(const ProgressSink& progress) noexcept;

}  // namespace veliro
