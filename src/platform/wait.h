#pragma once
// The results of waiting on a handle (a process, an event), numbered as the launcher logs them.

#include "platform/win_types.h"

namespace host {

inline constexpr DWORD INFINITE = 0xFFFFFFFF;     // wait without a time limit
inline constexpr DWORD WAIT_OBJECT_0 = 0;         // the object became signalled
inline constexpr DWORD WAIT_TIMEOUT = 258;        // the time ran out first
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;  // the wait itself failed (last error set)
inline constexpr DWORD STILL_ACTIVE = 259;        // exit code of a process that still runs

}  // namespace host
