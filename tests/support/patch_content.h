#pragma once
// Patch server content made by the tests: gzip members, the lines of patch and check lists, a
// patch folder on disk for nginx to serve, and the launcher configuration that points at it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "patch/system_time.h"

namespace veliro::test {

// gzip data of `content` as one member.
std::string GzipMember(std::string_view content);

// UTC fields as a file's time has them (the day of the week filled in).
SYSTEMTIME Time(int year, int month, int day, int hour, int minute, int second);

// A list time as the lists write it: "2014/11/05 09:30:00".
std::string ListTime(int year, int month, int day, int hour, int minute, int second);

// A patch folder served over HTTP: each file goes below `root` at its list path (backslashes become
// folders) with ".gz" appended, and the list lines that name it are returned.
class PatchSite {
 public:
  explicit PatchSite(std::filesystem::path root) : root_(std::move(root)) {}

  // Stores `content` gzip-compressed and returns its "gz" line: list time, size, compressed size,
  // path and `options` ("/tg", "/ns", ...).
  std::string Gz(std::string_view listPath, std::string_view content, std::string_view time,
                 std::string_view options = {}) const;
  // Stores raw bytes as the member of `listPath` (a corrupt one, say) and returns a "gz" line that
  // announces `content` with its true size.
  std::string GzWithMember(std::string_view listPath, std::string_view content,
                           std::string_view member, std::string_view time) const;
  // Writes `lines` gzip-compressed (or plain) as the list file `name` at the root.
  void WriteList(std::string_view name, std::string_view lines, bool compressed = true) const;

  const std::filesystem::path& root() const noexcept { return root_; }

 private:
  std::filesystem::path MemberPath(std::string_view listPath) const;
  std::filesystem::path root_;
};

// "file" and "del"/"rmdir" lines.
std::string FileLine(std::string_view listPath, std::uint64_t size, std::string_view time,
                     std::string_view options = {});
std::string PathLine(std::string_view verb, std::string_view listPath);

// A launcher configuration whose client key is "SOFTWARE\Zantor\Veliro" (values InstallPath and
// Execute), whose page and patch root are `baseUrl` + "/page.html" and "/patch", and whose patch
// list is `patchInfoUrl`.
std::string PatchRouteConfigIni(std::string_view baseUrl, std::string_view gameCode,
                                std::string_view patchInfoUrl);

}  // namespace veliro::test
