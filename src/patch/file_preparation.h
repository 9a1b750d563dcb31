#pragma once
// Preparing a file's place before a command writes, re-times or deletes it.

#include <string_view>

namespace veliro {

// Gives a read-only file (or folder) back its write permission: clears the read-only and system
// attributes, keeps the others and writes its three times back unchanged. True when the file was
// not read-only or the change worked; false for a missing file or a path of 260 characters or more.
bool ClearReadOnly(std::string_view path);

// Creates every missing folder of a path: each prefix ending with a backslash after the first
// character, then the path itself. False when a creation fails, which includes the last one when
// the folder already existed (callers that only need the folder ignore the result).
bool CreateFolderPath(std::string_view folder);

}  // namespace veliro
