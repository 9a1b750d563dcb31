#pragma once
// The action manager's step values and the main window's visible states. Both are stored as 32-bit
// values in the window and the manager; a step value names what the next timer tick does, a state
// names what the window shows.

#include <cstdint>

namespace veliro {

enum ACTION_STEP : std::int32_t {
  ACT_CONFIG = 2,
  ACT_SETTING = 3,
  ACT_DOWNLOAD = 4,
  ACT_INSTALL = 5,
  ACT_PATCH = 6,
  ACT_ASTER_RUN = 7,
  ACT_FILECHECK = 8,
  ACT_RUN = 9,
};

enum DLG_ACTION : std::int32_t {
  DLG_NOINSTALL = 0,
  DLG_DOWNLOAD = 1,
  DLG_INSTALL = 2,
  DLG_PATCH = 3,
  DLG_FILECHECK = 4,
  DLG_READY = 5,
};

// The one-shot timer that drives the action manager: id and period.
inline constexpr unsigned MANAGER_TIMER = 11;
inline constexpr unsigned MANAGER_TIMER_PERIOD_MS = 1000;

// Names as the log writes them ("ACT_SETTING", "DLG_NOINSTALL"); "UNKNOWN" for other values.
const char* ActionStepName(std::int32_t step) noexcept;
const char* DlgActionName(std::int32_t state) noexcept;

}  // namespace veliro
