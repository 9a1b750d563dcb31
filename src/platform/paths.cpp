#include "platform/paths.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <system_error>

#include "platform/last_error.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace host {
namespace {

constexpr char kDefaultSystemDrive = 'C';
constexpr char kHostRootDrive = 'Z';

bool IsDriveLetter(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char UpperLetter(char c) noexcept { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
bool IsSeparator(char c) noexcept { return c == '\\' || c == '/'; }

std::string EnvOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

fs::path DefaultPrefix() {
  if (auto v = EnvOrEmpty("VELIRO_PREFIX"); !v.empty()) return v;
  if (auto v = EnvOrEmpty("WINEPREFIX"); !v.empty()) return v;
  if (auto v = EnvOrEmpty("XDG_DATA_HOME"); !v.empty()) return fs::path(v) / "veliro-launcher";
  return fs::path(EnvOrEmpty("HOME")) / ".local" / "share" / "veliro-launcher";
}

// A drive root without symlinks or "..", so that host paths can be compared with it textually.
fs::path NormalRoot(const fs::path& root) {
  std::error_code ec;
  fs::path resolved = fs::weakly_canonical(root, ec);
  if (ec) resolved = root.lexically_normal();
  return resolved;
}

// A full path below a drive's root, with "." and ".." resolved as Windows resolves them: on the
// text, never above the root ("C:\..\x" is "C:\x"). So no path on a drive names a host file
// outside the drive's folder, whatever a configuration or a list puts into it.
std::string JoinBelowRoot(std::string root, std::string_view path) {
  std::vector<std::string_view> components;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::string_view component = path.substr(start, end - start);
    if (component == "..") {
      if (!components.empty()) components.pop_back();
    } else if (!component.empty() && component != ".") {
      components.push_back(component);
    }
    start = end + 1;
  }
  for (const std::string_view component : components) {
    if (root.empty() || root.back() != '/') root += '/';
    root += component;
  }
  // A trailing separator still names a folder.
  if (!path.empty() && IsSeparator(path.back()) && (root.empty() || root.back() != '/')) {
    root += '/';
  }
  return root;
}

}  // namespace

struct DriveTable::State {
  fs::path prefix;
  std::map<char, fs::path> drives;   // letter (upper case) -> normalised host root
};

DriveTable& DriveTable::Instance() {
  static DriveTable table;
  return table;
}

DriveTable::DriveTable() { Reload(); }

void DriveTable::Reload() {
  auto state = std::make_shared<State>();
  state->prefix = DefaultPrefix();
  state->drives[kDefaultSystemDrive] = NormalRoot(state->prefix / "drive_c");
  state->drives[kHostRootDrive] = fs::path("/");

  // Every "<letter>:" symlink of dosdevices overrides the defaults, as in a Wine prefix.
  const fs::path devices = state->prefix / "dosdevices";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(devices, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() != 2 || name[1] != ':' || !IsDriveLetter(name[0])) continue;
    std::error_code linkError;
    fs::path target = fs::read_symlink(entry.path(), linkError);
    if (linkError) continue;
    if (target.is_relative()) target = devices / target;
    state->drives[UpperLetter(name[0])] = NormalRoot(target);
  }
  std::atomic_store(&state_, std::shared_ptr<const State>(std::move(state)));
}

std::shared_ptr<const DriveTable::State> DriveTable::Snapshot() const {
  return std::atomic_load(&state_);
}

fs::path DriveTable::Prefix() const { return Snapshot()->prefix; }

std::vector<DriveTable::Drive> DriveTable::Drives() const {
  std::vector<Drive> drives;
  for (const auto& [letter, root] : Snapshot()->drives) drives.push_back({letter, root});
  return drives;
}

std::optional<fs::path> DriveTable::RootOf(char letter) const {
  const auto state = Snapshot();
  const auto it = state->drives.find(UpperLetter(letter));
  if (it == state->drives.end()) return std::nullopt;
  return it->second;
}

bool DriveTable::MapDrive(char letter, const fs::path& hostRoot) {
  if (!IsDriveLetter(letter)) {
    SetLastError(ERROR_INVALID_DRIVE);
    return false;
  }
  const fs::path devices = Prefix() / "dosdevices";
  const fs::path link = devices / (std::string(1, static_cast<char>(letter | 0x20)) + ":");
  std::error_code ec;
  fs::create_directories(devices, ec);
  fs::remove(link, ec);
  fs::create_directory_symlink(fs::absolute(hostRoot), link, ec);
  if (ec) {
    SetLastError(ErrorFromErrno(ec.value()));
    return false;
  }
  Reload();
  return true;
}

fs::path PrefixFolder() { return DriveTable::Instance().Prefix(); }

std::optional<fs::path> ToHostPath(std::string_view windowsPath) {
  std::string_view path = windowsPath;
  if (path.substr(0, 4) == "\\\\?\\" || path.substr(0, 4) == "//?/") path.remove_prefix(4);
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    SetLastError(ERROR_INVALID_NAME);   // network shares have no place on the host
    return std::nullopt;
  }

  if (path.size() >= 2 && path[1] == ':' && IsDriveLetter(path[0])) {
    const auto root = DriveTable::Instance().RootOf(path[0]);
    if (!root) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return std::nullopt;
    }
    return fs::path(JoinBelowRoot(root->string(), path.substr(2)));
  }
  // Rooted without a drive: the current drive, which is the host root's Z:.
  if (!path.empty() && IsSeparator(path[0])) return fs::path(JoinBelowRoot("/", path));

  // A relative path is taken below the working folder as it is written.
  std::error_code ec;
  std::string rest = fs::current_path(ec).string();
  if (ec) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
  if (!path.empty() && !rest.empty() && rest.back() != '/') rest += '/';
  for (char c : path) {
    const char mapped = c == '\\' ? '/' : c;
    if (mapped == '/' && !rest.empty() && rest.back() == '/') continue;
    rest += mapped;
  }
  return fs::path(rest);
}

std::string ToWindowsPath(const fs::path& hostPath) {
  std::error_code ec;
  const fs::path absolute = NormalRoot(fs::absolute(hostPath, ec));
  const std::string text = absolute.string();

  char bestLetter = 0;
  std::size_t bestLength = 0;
  for (const auto& drive : DriveTable::Instance().Drives()) {
    std::string root = drive.root.string();
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    const bool covers = text == root || root == "/" ||
                        (text.compare(0, root.size(), root) == 0 && text.size() > root.size() &&
                         text[root.size()] == '/');
    const std::size_t length = root == "/" ? 0 : root.size();
    if (covers && (bestLetter == 0 || length > bestLength)) {
      bestLetter = drive.letter;
      bestLength = length;
    }
  }
  if (bestLetter == 0) return {};

  std::string result{bestLetter, ':'};
  std::string_view rest = std::string_view(text).substr(bestLength);
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  result += '\\';
  for (char c : rest) result += c == '/' ? '\\' : c;
  return result;
}

bool IsSafeRelativePath(std::string_view relative) noexcept {
  if (relative.empty() || IsSeparator(relative.front())) return false;
  // A colon would name a drive ("C:x") or a stream; neither belongs in a relative name.
  if (relative.find(':') != std::string_view::npos) return false;
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t end = start;
    while (end < relative.size() && !IsSeparator(relative[end])) ++end;
    if (relative.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string JoinWindowsPath(std::string_view folder, std::string_view name) {
  std::string joined(folder);
  if (!joined.empty() && !IsSeparator(joined.back())) joined += '\\';
  joined += name;
  return joined;
}

std::string WindowsParentFolder(std::string_view path) {
  const auto cut = path.find_last_of("\\/");
  if (cut == std::string_view::npos) return {};
  // Keep the separator of a drive root ("C:\" stays a folder name).
  if (cut == 2 && path[1] == ':') return std::string(path.substr(0, 3));
  return std::string(path.substr(0, cut));
}

std::string WindowsFileName(std::string_view path) {
  const auto cut = path.find_last_of("\\/");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

}  // namespace host
