#pragma once
// The messages through which jobs on the worker thread reach the main window. All of them are
// sent (never posted), so a record passed by pointer stays valid while the window handles it.

#include "platform/win_types.h"
#include "platform/window_messages.h"

namespace veliro {

// WPARAM: the CallBackHandler. Progress of the job of each kind; stage 40 is its end notice.
inline constexpr UINT WM_DOWNLOAD_STATUS = host::WM_USER + 101;
inline constexpr UINT WM_INSTALL_STATUS = host::WM_USER + 102;
inline constexpr UINT WM_PATCH_STATUS = host::WM_USER + 103;
inline constexpr UINT WM_FILECHECK_STATUS = host::WM_USER + 104;
// WPARAM: a WINDOW_STATUS_RECORD with a job's result.
inline constexpr UINT WM_WINDOW_STATUS = host::WM_USER + 105;
// WPARAM: a LOG_RECORD the window writes to the log for the file-check job.
inline constexpr UINT WM_WRITE_LOG = host::WM_USER + 106;
// No parameters: the file-check job asks the launcher to close.
inline constexpr UINT WM_CLOSE_LAUNCHER = host::WM_USER + 107;
// WPARAM: the CallBackHandler's ERROR_RECORD; the window shows the code's text.
inline constexpr UINT WM_REPORT_ERROR = host::WM_USER + 108;

}  // namespace veliro
