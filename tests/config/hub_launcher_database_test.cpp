/*
 * Exercises the path by which CheckINIFile, reading config.ini beside the launcher, can take the
 * install folder from installed-apps.db under the roaming folder and record it in the registry key
 * named by RegistryPath. The fixture writes a config.ini with a RegistryPath and a configured
 * InstallPath. Each test then varies the database or the registry and checks the resulting
 * szInstallPath and whether the key was created. Adoption needs all of these: no existing key, a
 * RegistryPath, and an entry 10900 with a non-empty string installPath that fits its field.
 */
#include "config/hub_launcher_database.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "config/config_action.h"
#include "config/launcher_config.h"
#include "config_fixture.h"
#include "platform/last_error.h"
#include "platform/registry.h"

namespace veliro {
namespace {

using test::ConfigFixture;
using test::MakeIni;

// Lies under the same roaming folder that the fixture puts in APPDATA, inside a HubLauncher
// folder.
constexpr const char* kDatabase = "C:\\users\\tester\\AppData\\Roaming\\HubLauncher\\installed-apps.db";
constexpr const char* kKey = "SOFTWARE\\Zantor\\Veliro";

// Wraps the path in entry 10900. Callers pass JSON-escaped backslashes: the C++ literal
// "D:\\\\Hub" writes D:\\Hub to the file, and the JSON reader turns that into D:\Hub.
std::string DatabaseWith(const std::string& installPath) {
  return R"({ "installedApps": { "10900": { "installPath": ")" + installPath + R"(" } } })";
}

class HubLauncherDatabaseTest : public ConfigFixture {
 protected:
  HubLauncherDatabaseTest() {
    test::TempFolder::WriteHost(LauncherFile("config.ini"),
                                MakeIni({{"BaseUI", {{"UI_URL", "http://ui.example/"}}},
                                         {"Registry", {{"RegistryPath", "Zantor\\Veliro"}}},
                                         {"Install", {{"InstallPath", "C:\\Games\\Configured"}}}}));
  }

  void WriteDatabase(const std::string& content) const {
    std::filesystem::create_directories(prefix.Host(kDatabase).parent_path());
    test::TempFolder::WriteHost(prefix.Host(kDatabase), content);
  }

  // Runs CheckINIFile on the fixture's config.ini with a fresh record and returns only the chosen
  // install folder. A FALSE result is recorded as a test failure, not returned.
  std::string InstallPathFromCheck() {
    LAUNCHER_CONFIG config;
    EXPECT_EQ(CConfigAction::GetInstance()->CheckINIFile(std::string(test::kLauncherFolder) + "\\config.ini",
                                                         &config),
              TRUE);
    return config.szInstallPath.str();
  }

  // Opens the HKLM key that RegistryPath names; whether it exists shows whether adoption wrote to
  // the registry.
  static bool KeyExists() {
    host::RegistryKey key;
    return host::RegistryKey::Open(host::RegistryRoot::LocalMachine, kKey, key) == host::ERROR_SUCCESS;
  }
};

TEST_F(HubLauncherDatabaseTest, ThePathsFollowTheRoamingFolder) {
  EXPECT_EQ(AppDataFolder(), test::kAppData);
  EXPECT_EQ(HubLauncherDatabasePath(), kDatabase);

  // Without APPDATA: the roaming folder of the prefix, where Wine keeps it.
  environment.Set("APPDATA", std::nullopt).Set("USER", std::string("player"));
  EXPECT_EQ(AppDataFolder(), "C:\\users\\player\\AppData\\Roaming");
}

TEST_F(HubLauncherDatabaseTest, WithoutADatabaseTheConfiguredFolderIsUsed) {
  EXPECT_EQ(InstallPathFromCheck(), "C:\\Games\\Configured");
  EXPECT_FALSE(KeyExists());
}

// An existing key wins: the configured folder stays and no InstallPath value is written, even
// though the database names another folder.
TEST_F(HubLauncherDatabaseTest, AnExistingPublisherKeyWinsAndTheDatabaseIsNotRead) {
  host::RegistryKey key;
  ASSERT_EQ(host::RegistryKey::Create(host::RegistryRoot::LocalMachine, kKey, key), host::ERROR_SUCCESS);
  WriteDatabase(DatabaseWith("D:\\\\Hub\\\\Veliro"));
  EXPECT_EQ(InstallPathFromCheck(), "C:\\Games\\Configured");
  host::RegistryValue value;
  EXPECT_NE(key.QueryValue("InstallPath", value), host::ERROR_SUCCESS);
}

TEST_F(HubLauncherDatabaseTest, AClientOfTheOtherLauncherIsAdoptedIntoTheRegistry) {
  // A leading // comment line still lets the database parse. After adoption, the key holds Execute
  // as the folder plus bin32\launcher.exe, InstallPath as the folder, and Version as the DWORD
  // 5000001.
  WriteDatabase("// written by the other launcher\n" + DatabaseWith("D:\\\\Hub\\\\Veliro"));
  EXPECT_EQ(InstallPathFromCheck(), "D:\\Hub\\Veliro");

  host::RegistryKey key;
  ASSERT_EQ(host::RegistryKey::Open(host::RegistryRoot::LocalMachine, kKey, key), host::ERROR_SUCCESS);
  host::RegistryValue value;
  ASSERT_EQ(key.QueryValue("Execute", value), host::ERROR_SUCCESS);
  EXPECT_EQ(value.type, host::REG_SZ);
  EXPECT_EQ(value.text, "D:\\Hub\\Veliro\\bin32\\launcher.exe");
  ASSERT_EQ(key.QueryValue("InstallPath", value), host::ERROR_SUCCESS);
  EXPECT_EQ(value.text, "D:\\Hub\\Veliro");
  ASSERT_EQ(key.QueryValue("Version", value), host::ERROR_SUCCESS);
  EXPECT_EQ(value.type, host::REG_DWORD);
  EXPECT_EQ(value.number, 5000001u);
}

TEST_F(HubLauncherDatabaseTest, DatabasesWithoutAPathFallBackToTheConfiguredFolder) {
  // None of these databases gives a usable path for 10900: an empty string, no installPath key,
  // only another app id, an array of ids, a number instead of text, or a top-level array. Each one
  // falls back to the configured folder without touching the registry.
  for (const char* database : {
           R"({ "installedApps": { "10900": { "installPath": "" } } })",
           R"({ "installedApps": { "10900": { "name": "Veliro" } } })",
           R"({ "installedApps": { "20100": { "installPath": "D:\\Other" } } })",
           R"({ "installedApps": [ "10900" ] })",
           R"({ "installedApps": { "10900": { "installPath": 42 } } })",
           R"([])",
       }) {
    WriteDatabase(database);
    EXPECT_EQ(InstallPathFromCheck(), "C:\\Games\\Configured") << database;
    EXPECT_FALSE(KeyExists()) << database;
  }
}

TEST_F(HubLauncherDatabaseTest, AFolderTooLongForItsFieldIsNotAdopted) {
  // Cut to the field it would name another folder, and that would go into the registry.
  WriteDatabase(DatabaseWith("D:\\\\" + std::string(CONFIG_FIELD_CAPACITY, 'x')));
  EXPECT_EQ(InstallPathFromCheck(), "C:\\Games\\Configured");
  EXPECT_FALSE(KeyExists());
}

// Without RegistryPath there is no key to write, so even a valid database is ignored and not even
// SOFTWARE exists afterwards under HKLM.
TEST_F(HubLauncherDatabaseTest, WithoutARegistryPathNothingIsAdopted) {
  test::TempFolder::WriteHost(LauncherFile("config.ini"),
                              MakeIni({{"Install", {{"InstallPath", "C:\\Games\\Configured"}}}}));
  WriteDatabase(DatabaseWith("D:\\\\Hub"));
  EXPECT_EQ(InstallPathFromCheck(), "C:\\Games\\Configured");
  host::RegistryKey key;
  EXPECT_NE(host::RegistryKey::Open(host::RegistryRoot::LocalMachine, "SOFTWARE", key), host::ERROR_SUCCESS);
}

TEST_F(HubLauncherDatabaseTest, AnUnreadableDatabaseLeavesNoInstallFolder) {
  // Unlike a database without a path, a file that cannot be parsed leaves szInstallPath empty
  // instead of falling back.
  for (const char* database : {"{ \"installedApps\": ", "not json at all"}) {
    WriteDatabase(database);
    EXPECT_EQ(InstallPathFromCheck(), "") << database;
    EXPECT_FALSE(KeyExists()) << database;
  }
}

// Inserting HUB_DATABASE_READ_LIMIT blanks before the last brace pushes that brace past the limit,
// so the cut text fails to parse. 1000 blanks after a complete object leave the object whole
// within the limit.
TEST_F(HubLauncherDatabaseTest, OnlyTheFirstMebibyteIsRead) {
  // A valid database padded past the limit with blanks no longer parses: its closing brace is cut.
  std::string database = DatabaseWith("D:\\\\Hub");
  database.insert(database.size() - 1, std::string(HUB_DATABASE_READ_LIMIT, ' '));
  WriteDatabase(database);
  EXPECT_EQ(ReadHubLauncherInstallPath(kDatabase), std::nullopt);

  WriteDatabase(DatabaseWith("D:\\\\Hub") + std::string(1000, ' '));
  EXPECT_EQ(ReadHubLauncherInstallPath(kDatabase), "D:\\Hub");
}

}  // namespace
}  // namespace veliro
