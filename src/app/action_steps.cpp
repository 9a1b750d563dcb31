/*
 * Turns action step values and window state values into the names the log prints, with one switch
 * for each kind of value.
 */
#include "app/action_steps.h"

namespace veliro {

const char* ActionStepName(std::int32_t step) noexcept {
  switch (step) {
    // Steps start at 2 and states at 0, so the names come from a switch rather than from an index
    // into an array.
    case ACT_CONFIG: return "ACT_CONFIG";
    case ACT_SETTING: return "ACT_SETTING";
    case ACT_DOWNLOAD: return "ACT_DOWNLOAD";
    case ACT_INSTALL: return "ACT_INSTALL";
    case ACT_PATCH: return "ACT_PATCH";
    case ACT_ASTER_RUN: return "ACT_ASTER_RUN";
    case ACT_FILECHECK: return "ACT_FILECHECK";
    case ACT_RUN: return "ACT_RUN";
    default: return "UNKNOWN";
  }
}

const char* DlgActionName(std::int32_t state) noexcept {
  switch (state) {
    case DLG_NOINSTALL: return "DLG_NOINSTALL";
    case DLG_DOWNLOAD: return "DLG_DOWNLOAD";
    case DLG_INSTALL: return "DLG_INSTALL";
    case DLG_PATCH: return "DLG_PATCH";
    case DLG_FILECHECK: return "DLG_FILECHECK";
    case DLG_READY: return "DLG_READY";
    default: return "UNKNOWN";
  }
}

}  // namespace veliro
