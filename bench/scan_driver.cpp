// The two ways the launcher looks at a client tree, for the benchmark.
//
//   scan_driver walk <host folder>
//       walks the tree with host::FindFiles as the install check's scan does, and prints the
//       number of files and their total size;
//   scan_driver compare <host folder> <list>
//       compares every file of a list ("<relative path> <size> <unix seconds>" a line) as the
//       patch job does: a file command with the list's size and time, NeedUpdate; prints the
//       number of files that need an update.

#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "patch/command_file.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

void Walk(const std::string& folder, std::uint64_t& files, std::uint64_t& bytes) {
  for (const host::FindData& entry : host::FindFiles(folder + "\\*")) {
    if (entry.attributes & host::FILE_ATTRIBUTE_DIRECTORY) {
      Walk(folder + "\\" + entry.name, files, bytes);
    } else {
      ++files;
      bytes += entry.size;
    }
  }
}

// "<relative path> <size> <unix seconds>"
bool ParseListLine(std::string_view line, std::string& relative, std::uint64_t& size, std::int64_t& seconds) {
  const auto first = line.find(' ');
  const auto second = line.find(' ', first + 1);
  if (first == std::string_view::npos || second == std::string_view::npos) return false;
  relative.assign(line.substr(0, first));
  const char* end = line.data() + line.size();
  return std::from_chars(line.data() + first + 1, line.data() + second, size).ec == std::errc{} &&
         std::from_chars(line.data() + second + 1, end, seconds).ec == std::errc{};
}

veliro::SYSTEMTIME ListTime(std::int64_t unixSeconds) {
  return veliro::SystemTimeFromFileTime(host::FileTimeFromUnix(unixSeconds, 0));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "walk" && argc == 3) {
    std::uint64_t files = 0, bytes = 0;
    Walk(host::ToWindowsPath(argv[2]), files, bytes);
    std::printf("files=%llu bytes=%llu\n", static_cast<unsigned long long>(files),
                static_cast<unsigned long long>(bytes));
    return 0;
  }
  if (mode == "compare" && argc == 4) {
    const std::string root = host::ToWindowsPath(argv[2]);
    std::ifstream list(argv[3]);
    std::string line;
    std::uint64_t checked = 0, outdated = 0;
    while (std::getline(list, line)) {
      std::string relative;
      std::uint64_t size = 0;
      std::int64_t seconds = 0;
      if (!ParseListLine(line, relative, size, seconds)) continue;
      for (char& c : relative) {
        if (c == '/') c = '\\';
      }
      veliro::CCommandFile command({"", root + "\\" + relative, ""}, ListTime(seconds), size, veliro::CMP_TNE,
                                   veliro::CMP_SNE);
      ++checked;
      if (command.NeedUpdate() != 0) ++outdated;
    }
    std::printf("checked=%llu outdated=%llu\n", static_cast<unsigned long long>(checked),
                static_cast<unsigned long long>(outdated));
    return 0;
  }
  std::fprintf(stderr, "usage: scan_driver walk <folder> | compare <folder> <list>\n");
  return 2;
}
