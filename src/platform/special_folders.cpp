/*
 * Names the shell's special folders as Windows paths. Folders the desktop shows are taken from the
 * host and mapped through ToWindowsPath. The desktop folders come from an XDG variable, then
 * user-dirs.dirs, then a name under the home folder; the applications menu comes from
 * $XDG_DATA_HOME or $HOME/.local/share. The other folders are fixed paths under C:, built from the
 * user's name. The home folder is $HOME when it is absolute, else the account's entry for the
 * effective user. Only GetTempPath creates anything on disk.
 */
#include "platform/special_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "platform/last_error.h"
#include "platform/paths.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// Only absolute values count. An unset, empty or relative variable gives nullopt.
std::optional<fs::path> AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value != '/') return std::nullopt;
  return fs::path(value);
}

std::optional<fs::path> HomeFolder() {
  // Takes an absolute $HOME first, then the account's home for the effective user id. Gives
  // nullopt when neither is absolute.
  if (std::optional<fs::path> home = AbsoluteFromEnvironment("HOME")) return home;
  if (const passwd* account = getpwuid(geteuid());
      account != nullptr && account->pw_dir != nullptr && account->pw_dir[0] == '/') {
    return fs::path(account->pw_dir);
  }
  return std::nullopt;
}

std::string UserName() {
  // An empty $USER falls through to the account name. "user" is the last resort, so the result is
  // never empty.
  if (const char* user = std::getenv("USER"); user != nullptr && *user != '\0') return user;
  if (const passwd* account = getpwuid(geteuid());
      account != nullptr && account->pw_name != nullptr) {
    return account->pw_name;
  }
  return "user";
}

// An XDG user folder (XDG_DESKTOP_DIR, ...): the environment, else user-dirs.dirs, else
// $HOME/<fallback>. The file's values look like "$HOME/Desktop" or "/abs/path".
std::optional<fs::path> XdgUserFolder(const char* key, std::string_view fallback) {
  if (std::optional<fs::path> fromEnvironment = AbsoluteFromEnvironment(key)) {
    return fromEnvironment;
  }
  const std::optional<fs::path> home = HomeFolder();
  if (!home) return std::nullopt;

  // A relative $XDG_CONFIG_HOME is ignored in favour of $HOME/.config.
  const fs::path config = AbsoluteFromEnvironment("XDG_CONFIG_HOME").value_or(*home / ".config");
  // A missing or unreadable file leaves the stream failed, so the loop does not run and the
  // fallback is used.
  std::ifstream dirs(config / "user-dirs.dirs");
  const std::string prefix = std::string(key) + "=\"";
  for (std::string line; std::getline(dirs, line);) {
    // Accepts only lines of the form KEY="..." with the closing quote last. The size check keeps
    // the cut below from running past the line when the line is just KEY=". For
    // XDG_DESKTOP_DIR="$HOME/Desktop" the value is $HOME/Desktop.
    if (!line.starts_with(prefix) || line.size() < prefix.size() + 1 || line.back() != '"') {
      continue;
    }
    std::string_view value(line);
    value = value.substr(prefix.size(), value.size() - prefix.size() - 1);
    // "$HOME/Desktop" gives <home>/Desktop. "$HOME" and "$HOME/" give the home folder itself.
    if (value.starts_with("$HOME")) {
      value.remove_prefix(5);
      while (value.starts_with('/')) value.remove_prefix(1);
      return value.empty() ? *home : *home / std::string(value);
    }
    // A value that is neither $HOME-based nor absolute is skipped, and later lines may still
    // match. The first usable line wins.
    if (value.starts_with('/')) return fs::path(std::string(value));
  }
  return *home / std::string(fallback);
}

std::optional<fs::path> ApplicationsFolder() {
  if (std::optional<fs::path> data = AbsoluteFromEnvironment("XDG_DATA_HOME")) {
    return *data / "applications";
  }
  const std::optional<fs::path> home = HomeFolder();
  if (!home) return std::nullopt;
  return *home / ".local" / "share" / "applications";
}

// A host folder that has no Windows name (ToWindowsPath gives "") counts as missing.
std::optional<std::string> WindowsNameOf(const std::optional<fs::path>& hostFolder) {
  if (!hostFolder) return std::nullopt;
  std::string windows = ToWindowsPath(*hostFolder);
  if (windows.empty()) return std::nullopt;
  return windows;
}

// The path is built from the user name only; nothing on disk is checked.
std::string UserProfileFolder() { return "C:\\users\\" + UserName(); }

}  // namespace

std::optional<std::string> GetSpecialFolderPath(int csidl) {
  std::optional<std::string> folder;
  switch (csidl) {
    case CSIDL_PROGRAMS:
    case CSIDL_COMMON_PROGRAMS:
      folder = WindowsNameOf(ApplicationsFolder());
      break;
    case CSIDL_PERSONAL:
      folder = WindowsNameOf(XdgUserFolder("XDG_DOCUMENTS_DIR", "Documents"));
      break;
    case CSIDL_DESKTOPDIRECTORY:
      folder = WindowsNameOf(XdgUserFolder("XDG_DESKTOP_DIR", "Desktop"));
      break;
    case CSIDL_FAVORITES:
      // Fixed paths are returned directly, so these ids never fail or set the last error.
      return UserProfileFolder() + "\\Favorites";
    case CSIDL_APPDATA:
      return UserProfileFolder() + "\\AppData\\Roaming";
    case CSIDL_WINDOWS:
      return GetWindowsDirectory();
    case CSIDL_PROGRAM_FILES:
      return std::string("C:\\Program Files");
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return std::nullopt;
  }
  // Only the three host-derived cases reach here, and they fail when their folder has no home or
  // no Windows name.
  if (!folder) SetLastError(ERROR_PATH_NOT_FOUND);
  return folder;
}

std::string GetTempPath() {
  std::string folder;
  if (const std::optional<fs::path> tmp = AbsoluteFromEnvironment("TMPDIR")) {
    // $TMPDIR is used only when it maps to a Windows path; otherwise the profile's Temp folder is
    // used.
    folder = ToWindowsPath(*tmp);
  }
  if (folder.empty()) {
    folder = UserProfileFolder() + "\\Temp";
    if (const std::optional<fs::path> host = ToHostPath(folder)) {
      std::error_code ignored;
      // A creation failure is ignored, and the path is returned anyway.
      fs::create_directories(*host, ignored);
    }
  }
  if (folder.back() != '\\') folder.push_back('\\');
  return folder;
}

std::string GetWindowsDirectory() { return "C:\\windows"; }

}  // namespace host
