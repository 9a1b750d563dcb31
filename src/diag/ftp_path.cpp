/*
 * Turns caller paths into the server's form and takes them apart. NormaliseFtpPath cleans the
 * separators, and FtpParentDirectory and FtpFileName split a path at its last separator.
 */
#include "diag/ftp_path.h"

#include <algorithm>

namespace veliro {

std::string NormaliseFtpPath(std::string_view path) {
  std::string normalised(path);
  std::replace(normalised.begin(), normalised.end(), '\\', '/');
  // The search resumes where the erase happened, so a whole run collapses: "a///b" becomes "a/b".
  for (std::size_t doubled = normalised.find("//"); doubled != std::string::npos;
       doubled = normalised.find("//", doubled)) {
    normalised.erase(doubled, 1);
  }
  if (normalised.size() > 1 && normalised.back() == '/') normalised.pop_back();
  return normalised;
}

std::string FtpParentDirectory(std::string_view path) {
  const char separator = path.find('\\') != std::string_view::npos ? '\\' : '/';
  if (!path.empty() && path.back() == separator) path.remove_suffix(1);
  const std::size_t last = path.rfind(separator);
  if (last == std::string_view::npos) return {};
  // A root entry such as "/x" or "/x/" keeps its root: its parent is "/", not "".
  if (last == 0 && separator == '/') return std::string(1, '/');
  return std::string(path.substr(0, last));
}

std::string_view FtpFileName(std::string_view normalisedPath) {
  const std::size_t last = normalisedPath.rfind('/');
  return last == std::string_view::npos ? normalisedPath : normalisedPath.substr(last + 1);
}

}  // namespace veliro
