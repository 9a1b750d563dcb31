#pragma once
// The records that travel with the window messages of the worker thread.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "config/fixed_text.h"
#include "platform/win_types.h"

namespace veliro {

// A phase value of WINDOW_STATUS_RECORD.
inline constexpr int PHASE_NONE = 0;
inline constexpr int PHASE_RUNNING = 1;
inline constexpr int PHASE_FAILED = 2;

// Results of a run as the window keeps them; a job sends its own copy with WM_WINDOW_STATUS.
// Of these values the window itself reads only bClosing.
struct WINDOW_STATUS_RECORD {
  FixedText<260> szGameCode;
  int nResult = 0;         // result flag
  int nSecond = 0;         // 0 once the window enters DLG_NOINSTALL
  int nDownload = PHASE_NONE;
  int nInstall = PHASE_NONE;
  int nPatch = PHASE_NONE;
  int nGameStart = PHASE_NONE;
  int bClosing = 0;
  int nResultCode = 0;

  // The values the main window starts with.
  static WINDOW_STATUS_RECORD MainWindowInitial() {
    WINDOW_STATUS_RECORD record;
    record.nResult = 1;
    record.nSecond = 1;
    record.nResultCode = 200;
    return record;
  }
};

// A log line the file-check job hands to the window, which writes it literally.
struct LOG_RECORD {
  static constexpr std::size_t kFunctionCapacity = 260;   // bytes of narrow text, NUL included

  std::string szFunction;
  int nLine = 0;
  FixedText<260> szMessage;

  // Keeps the tag within its 260-byte field, cut at a character boundary.
  void SetFunction(std::string_view tag);
};

}  // namespace veliro
