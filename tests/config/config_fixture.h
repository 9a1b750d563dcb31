#pragma once
// What the configuration suites share: a fresh prefix with the launcher's folder on drive C:, the
// user's environment pinned (language, roaming folder), and the fault server that plays the
// content server.

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/launcher_folder.h"
#include "support/http_fault_server.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace veliro::test {

// Makes `locale` the user's interface language and nothing else count.
inline void SetUserLanguage(ScopedEnvironment& environment, const std::string& locale) {
  environment.Set("LANGUAGE", std::nullopt)
      .Set("LC_ALL", std::nullopt)
      .Set("LC_MESSAGES", std::nullopt)
      .Set("LANG", locale);
}

inline constexpr const char* kLauncherFolder = "C:\\Launcher";
inline constexpr const char* kAppData = "C:\\users\\tester\\AppData\\Roaming";

class ConfigFixture : public ::testing::Test {
 protected:
  ConfigFixture() {
    std::filesystem::create_directories(prefix.Host(kLauncherFolder));
    SetLauncherFolder(kLauncherFolder);
    SetUserLanguage(environment, "en_US.UTF-8");
    environment.Set("APPDATA", std::string(kAppData));
  }
  ~ConfigFixture() override { SetLauncherFolder(""); }

  // The host path of a file beside the launcher.
  std::filesystem::path LauncherFile(std::string_view name) const {
    return prefix.Host(std::string(kLauncherFolder) + "\\" + std::string(name));
  }

  TempPrefix prefix;
  ScopedEnvironment environment;
  HttpFaultServer server;
};

// An INI text from sections of key/value pairs, with Windows line ends as the server sends them.
using IniSection = std::pair<std::string, std::vector<std::pair<std::string, std::string>>>;
inline std::string MakeIni(std::initializer_list<IniSection> sections) {
  std::string text;
  for (const auto& [name, values] : sections) {
    text += "[" + name + "]\r\n";
    for (const auto& [key, value] : values) text += key + "=" + value + "\r\n";
  }
  return text;
}

}  // namespace veliro::test
