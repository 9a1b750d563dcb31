#pragma once
// The entries of a remote folder as the server lists them: machine-readable "MLSD" lines, or the
// Unix-style "LIST" lines of servers that have no MLSD.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace veliro {

struct FtpDirectoryEntry {
  std::uint64_t size = 0;
  bool isDirectory = false;
  std::string modified;  // as the server gave it; the upload only needs name, size and kind
};

// Keyed by exact, case-sensitive name; "." and ".." and the folder itself are left out.
using FtpListing = std::map<std::string, FtpDirectoryEntry, std::less<>>;

// Lines of an MLSD reply: "type=file;size=12;modify=20240305090703; name".
FtpListing ParseMlsdListing(std::string_view text);
// Lines of a Unix-style LIST reply: "-rw-r--r-- 1 owner group 12 Mar 05 09:07 name".
FtpListing ParseUnixListing(std::string_view text);

}  // namespace veliro
