#pragma once
// URLs as the launcher's data writes them are not always fit to send: list paths come with
// backslashes ("%InstallUrl%/" + "bin\client.cfg"), names with blanks or non-ASCII letters. The
// platform's internet library canonicalizes every URL before it opens it; this does the same.

#include <optional>
#include <string>
#include <string_view>

namespace veliro::net {

// Returns the URL with backslashes in its path turned into "/", unsafe characters (blanks,
// controls, non-ASCII bytes, `"<>\^`{|}`, a "%" that starts no escape) percent-encoded, existing
// "%XX" escapes kept, surrounding blanks and the fragment removed. nullopt when the text has no
// "scheme://host" form.
std::optional<std::string> CanonicalizeUrl(std::string_view url);

}  // namespace veliro::net
