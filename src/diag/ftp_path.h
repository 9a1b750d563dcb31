#pragma once
// Remote path rules of the upload client: the server sees "/" separators, no doubled separator and
// no trailing one, whatever the caller wrote.

#include <string>
#include <string_view>

namespace veliro {

// Every "\" becomes "/", every "//" becomes "/", and a trailing "/" goes unless the path is "/".
std::string NormaliseFtpPath(std::string_view path);

// The folder that holds `path`: everything before its last separator ("\" when the path has one,
// else "/"), after one trailing separator is dropped; "" without a separator, "/" for an entry of
// the root.
std::string FtpParentDirectory(std::string_view path);

// The last component of a normalised path.
std::string_view FtpFileName(std::string_view normalisedPath);

}  // namespace veliro
