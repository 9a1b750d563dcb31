#pragma once
// The settings record filled from the downloaded launcher configuration and passed by pointer to
// every action. Text fields keep the capacities of the buffers they were defined with, so a long
// value is cut at a character boundary instead of running over.

#include <cstddef>

#include "config/fixed_text.h"
#include "platform/win_types.h"
#include "platform/window_messages.h"

namespace veliro {

inline constexpr std::size_t CONFIG_URL_CAPACITY = 3120;
inline constexpr std::size_t CONFIG_FIELD_CAPACITY = 2600;
inline constexpr std::size_t CONFIG_SHORT_FIELD_CAPACITY = 260;

struct LAUNCHER_CONFIG {
  host::HWND hMainWnd = host::kNoWindow;
  FixedText<CONFIG_URL_CAPACITY> szConfigURL;
  FixedText<CONFIG_FIELD_CAPACITY> szUIURL;
  LONG nRootCategory = 0;   // 1: the install key lives below HKEY_CURRENT_USER
  FixedText<CONFIG_FIELD_CAPACITY> szRegistryPath;
  FixedText<CONFIG_FIELD_CAPACITY> szRegistryInstallPath;
  FixedText<CONFIG_FIELD_CAPACITY> szRegistryExecutePath;
  FixedText<CONFIG_FIELD_CAPACITY> szGameCode;
  FixedText<CONFIG_FIELD_CAPACITY> szDownloadPath;
  FixedText<CONFIG_FIELD_CAPACITY> szDownloadURL;
  FixedText<CONFIG_FIELD_CAPACITY> szExecutePath;
  FixedText<CONFIG_FIELD_CAPACITY> szInstallPath;
  FixedText<CONFIG_FIELD_CAPACITY> szPatchDataRootURL;
  FixedText<CONFIG_FIELD_CAPACITY> szPatchInfo;
  FixedText<CONFIG_SHORT_FIELD_CAPACITY> szFavorite;
  FixedText<CONFIG_SHORT_FIELD_CAPACITY> szGameName;
  BOOL bServerType = FALSE;

  // Everything back to empty and zero, as before each configuration run and on abort.
  void Clear() { *this = LAUNCHER_CONFIG{}; }
};

}  // namespace veliro
