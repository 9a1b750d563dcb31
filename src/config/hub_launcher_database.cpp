/*
 * Finds the roaming application data folder and reads one install path out of the other launcher's
 * JSON database. The file is read in chunks up to the size limit, parsed with comments allowed,
 * then walked one key at a time. The result has three outcomes: nullopt for a file that cannot be
 * read or parsed, empty text for a missing or non-text value, otherwise the path.
 */
#include "config/hub_launcher_database.h"

#include <json/json.h>

#include <cstdlib>
#include <memory>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/special_folders.h"

namespace veliro {

std::string AppDataFolder() {
  // A variable that is set but empty counts as unset. If the special-folder lookup also fails, the
  // folder is empty and the database path begins with a bare backslash.
  if (const char* value = std::getenv("APPDATA"); value != nullptr && *value != '\0') return value;
  return host::GetSpecialFolderPath(host::CSIDL_APPDATA).value_or(std::string());
}

std::string HubLauncherDatabasePath() {
  return AppDataFolder() + "\\HubLauncher\\installed-apps.db";
}

std::optional<std::string> ReadHubLauncherInstallPath(std::string_view databasePath) {
  std::optional<host::File> file = host::File::Open(databasePath, host::File::Mode::Read);
  if (!file) return std::nullopt;
  std::string bytes(HUB_DATABASE_READ_LIMIT, '\0');
  std::size_t filled = 0;
  // Reads may come back short. A negative count gives up, and zero ends the loop early, so a
  // larger file is cut at the limit and may then fail to parse.
  while (filled < bytes.size()) {
    const std::int64_t count = file->Read(bytes.data() + filled, bytes.size() - filled);
    if (count < 0) return std::nullopt;
    if (count == 0) break;
    filled += static_cast<std::size_t>(count);
  }
  bytes.resize(filled);

  Json::CharReaderBuilder builder;
  builder["allowComments"] = true;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  if (!reader->parse(bytes.data(), bytes.data() + bytes.size(), &root, &errors)) {
    return std::nullopt;
  }

  // Walk by name only through objects: any other shape means the value is not there.
  const Json::Value* node = &root;
  for (const char* name : {"installedApps", "10900", "installPath"}) {
    if (!node->isObject() || !node->isMember(name)) return std::string();
    node = &(*node)[name];
  }
  return node->isString() ? node->asString() : std::string();
}

}  // namespace veliro
