/*
 * Turns FTP folder listings into an FtpListing keyed by entry name. ParseMlsdListing reads
 * machine-readable MLSD lines, and ParseUnixListing reads Unix-style LIST lines. Both split the
 * text through ForEachLine, which cuts at LF, strips a trailing CR and skips empty lines. The "."
 * and ".." entries are dropped, and insert_or_assign lets a later line with the same name replace
 * an earlier one.
 */
#include "diag/ftp_listing.h"

#include <cctype>
#include <charconv>
#include <vector>

namespace veliro {
namespace {

template <typename OnLine>
void ForEachLine(std::string_view text, OnLine&& onLine) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) onLine(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// from_chars stops at the first non-digit, so "12k" gives 12, and text without leading digits
// leaves 0.
std::uint64_t ToSize(std::string_view digits) {
  std::uint64_t value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

bool IsSelfOrParent(std::string_view name) { return name == "." || name == ".."; }

}  // namespace

FtpListing ParseMlsdListing(std::string_view text) {
  FtpListing listing;
  ForEachLine(text, [&](std::string_view line) {
    // The facts end at the first blank; the name is everything after it, blanks included.
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return;
    const std::string_view name = line.substr(blank + 1);
    std::string_view facts = line.substr(0, blank);
    FtpDirectoryEntry entry;
    bool listed = true;
    while (!facts.empty()) {
      const std::size_t end = facts.find(';');
      const std::string_view fact = facts.substr(0, end);
      facts.remove_prefix(end == std::string_view::npos ? facts.size() : end + 1);
      const std::size_t equals = fact.find('=');
      if (equals == std::string_view::npos) continue;
      const std::string_view key = fact.substr(0, equals);
      const std::string_view value = fact.substr(equals + 1);
      if (EqualsNoCase(key, "type")) {
        entry.isDirectory = EqualsNoCase(value, "dir");
        // The cdir and pdir entries describe the listed folder itself and its parent, so they are
        // not stored.
        listed = !EqualsNoCase(value, "cdir") && !EqualsNoCase(value, "pdir");
      } else if (EqualsNoCase(key, "size")) {
        entry.size = ToSize(value);
      } else if (EqualsNoCase(key, "modify")) {
        entry.modified = std::string(value);
      }
    }
    if (listed && !name.empty() && !IsSelfOrParent(name)) listing.insert_or_assign(std::string(name), entry);
  });
  return listing;
}

FtpListing ParseUnixListing(std::string_view text) {
  FtpListing listing;
  ForEachLine(text, [&](std::string_view line) {
    // permissions, links, owner, group, size, month, day, time or year, then the name.
    std::vector<std::string_view> fields;
    std::size_t position = 0;
    // Up to eight blank-separated fields are collected, so runs of blanks between columns are
    // skipped. For "-rw-r--r-- 1 u g 512 Jan 5 10:00 my file", fields[4] is "512" and the name is
    // "my file".
    while (fields.size() < 8 && position < line.size()) {
      while (position < line.size() && line[position] == ' ') ++position;
      const std::size_t end = line.find(' ', position);
      fields.push_back(line.substr(position, end - position));
      position = end == std::string_view::npos ? line.size() : end;
    }
    while (position < line.size() && line[position] == ' ') ++position;
    // Lines with fewer than eight fields or no name after them, such as a "total 12" header, are
    // skipped.
    if (fields.size() < 8 || position >= line.size() || fields[0].empty()) return;
    std::string_view name = line.substr(position);
    // For a link such as "l... link -> target", only the part before " -> " is kept as the name.
    if (fields[0][0] == 'l') name = name.substr(0, name.find(" -> "));
    if (IsSelfOrParent(name)) return;
    FtpDirectoryEntry entry;
    entry.isDirectory = fields[0][0] == 'd';
    entry.size = ToSize(fields[4]);
    entry.modified = std::string(fields[5]) + " " + std::string(fields[6]) + " " + std::string(fields[7]);
    listing.insert_or_assign(std::string(name), entry);
  });
  return listing;
}

}  // namespace veliro
