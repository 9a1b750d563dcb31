#pragma once
// The macros every job adds after its own: the user's and the system's folders.

#include "patch/macro_table.h"

namespace veliro {

// Adds "Programs", "ProgramFiles", "Desktop", "Favorites", "HomePath" and "Temp" (the last ends
// with a backslash). A folder that cannot be named, or does not fit the 260-character buffers
// that paths are read into, leaves its macro out. Names the job set already keep their values.
void AddSystemFolderMacros(MacroTable& macros);

}  // namespace veliro
