#pragma once
// The private-profile functions over INI files named by Windows paths, with their documented
// behaviour: sections and keys compared without regard to case, values trimmed and stripped of one
// pair of surrounding quotes, the buffer capacity as a cut. A UTF-16LE file (with byte-order mark)
// is read and written as UTF-16LE, any other file as UTF-8. Writes keep comments, order and every
// other section, replace the file atomically and hold a lock around read-modify-write, so two
// processes writing different keys lose nothing.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/win_types.h"

namespace host {

// The value of `key` in `section`, else `defaultValue` without its trailing blanks; cut to
// capacity - 1 UTF-16 units like the Windows buffer of `capacity` characters. Only the first of
// several sections or keys of one name counts, and lines starting with ";" are comments. A missing
// file, section or key gives the default and sets ERROR_FILE_NOT_FOUND; a found value sets
// ERROR_SUCCESS.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::size_t capacity,
                                    std::string_view iniPath);

// The value's leading decimal digits (an optional sign first), else `defaultValue` when the key is
// missing or empty; a value without leading digits reads as 0.
UINT GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                          std::string_view iniPath);

// Sets `key` in `section` (both created when missing; a new file is UTF-8 with CR LF line ends,
// its folder must exist). A null `value` deletes the key; a null `key` deletes the whole section;
// deleting from a missing file succeeds without creating it. Text that would change the file's
// shape (line breaks, a key with "=" or starting with "[" or ";", a section with "]", an empty
// name) fails with ERROR_INVALID_PARAMETER, and a read-only file with ERROR_ACCESS_DENIED.
BOOL WritePrivateProfileString(std::string_view section, const std::string* key,
                               const std::string* value, std::string_view iniPath);
// The common case: set one value.
BOOL WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, std::string_view iniPath);

}  // namespace host
