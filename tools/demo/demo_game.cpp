// The demo's game: what the launcher installs, patches and finally starts. It shows what it was
// started with and what the install left beside it, on its terminal and in "demo-game.txt" in the
// install folder (one level above its own "bin" folder), where the demo's test reads it.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path OwnFolder(const char* argv0) {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::absolute(argv0).parent_path() : self.parent_path();
}

std::string Report(int argc, char** argv, const fs::path& installFolder) {
  std::ostringstream out;
  out << "Veliro demo game: started\n";
  out << "Arguments (" << (argc - 1) << "):\n";
  for (int i = 1; i < argc; ++i) out << "  [" << i << "] " << argv[i] << "\n";
  std::error_code error;
  out << "Working folder: " << fs::current_path(error).string() << "\n";
  out << "Files in " << installFolder.string() << ":\n";
  std::vector<std::string> lines;
  for (auto it = fs::recursive_directory_iterator(installFolder, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    const std::string name = fs::relative(it->path(), installFolder, error).generic_string();
    if (name == "demo-game.txt") continue;
    lines.push_back("  " + name + "  (" + std::to_string(it->file_size(error)) + " bytes)");
  }
  std::sort(lines.begin(), lines.end());
  for (const std::string& line : lines) out << line << "\n";
  out << "Veliro demo game: the launcher's work is done. Have a nice day.\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path installFolder = OwnFolder(argv[0]).parent_path();
  const std::string report = Report(argc, argv, installFolder);
  std::cout << "\n" << report << std::flush;
  // Written beside the install, replacing an older report whole: a reader never sees half of it.
  const fs::path target = installFolder / "demo-game.txt";
  const fs::path temporary = installFolder / ("demo-game.txt." + std::to_string(::getpid()));
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << report;
    if (!file.flush()) return 1;
  }
  std::error_code error;
  fs::rename(temporary, target, error);
  return error ? 1 : 0;
}
