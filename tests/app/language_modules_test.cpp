// The language modules the project builds: each carries the whole message table, every text with
// the line breaks, box separators, placeholders and trailing blank of the program's own text, and
// the launcher finds them beside itself by the user's language.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "base/launcher_folder.h"
#include "base/message_table.h"
#include "base/resource_manager.h"
#include "base/ui_language.h"
#include "platform/module.h"
#include "platform/paths.h"

namespace veliro {
namespace {

std::filesystem::path ProgramFolder() {
  const char* binaryDir = std::getenv("VELIRO_TEST_BINARY_DIR");
  return std::filesystem::path(binaryDir != nullptr ? binaryDir : ".") / "src" / "main";
}

// What a translation must keep of a text: "|^", "\n", "%s", "%d" in order, and a trailing blank.
std::vector<std::string> Markers(const std::string& text) {
  static const std::regex kMarker(R"(\|\^|\n|%s|%d)");
  std::vector<std::string> markers;
  for (std::sregex_iterator it(text.begin(), text.end(), kMarker), end; it != end; ++it) {
    markers.push_back(it->str());
  }
  if (!text.empty() && text.back() == ' ') markers.emplace_back("trailing blank");
  return markers;
}

class LanguageModuleTest : public ::testing::TestWithParam<const char*> {};

TEST_P(LanguageModuleTest, TranslatesEveryTextAndKeepsItsMarkers) {
  const std::filesystem::path path = ProgramFolder() / GetParam();
  std::optional<host::Module> module = host::Module::Load(host::ToWindowsPath(path));
  ASSERT_TRUE(module) << path;
  auto* text = module->Function<const char*(int)>("VeliroResourceText");
  ASSERT_NE(text, nullptr);
  for (int id = 130; id <= 290; ++id) {
    SCOPED_TRACE(id);
    const std::optional<std::string_view> builtIn = BuiltInMessageText(id);
    const char* translated = text(id);
    ASSERT_EQ(translated != nullptr, builtIn.has_value());
    if (!builtIn) continue;
    const std::string translation(translated);
    EXPECT_FALSE(translation.empty());
    // 159 names the font the window draws its texts in: a name, no prose to compare.
    if (id == 159) continue;
    EXPECT_EQ(Markers(translation), Markers(std::string(*builtIn))) << translation;
  }
}

INSTANTIATE_TEST_SUITE_P(Modules, LanguageModuleTest,
                         ::testing::Values("resSEA.dll", "resTHA.dll", "resTHI.dll"));

TEST(LanguageModuleChoice, TheUsersLanguagePicksTheModuleBesideTheLauncher) {
  SetLauncherFolder(host::ToWindowsPath(ProgramFolder()));
  ResourceManager& resources = ResourceManager::Instance();
  struct Row {
    int language;
    const char* quit;
  };
  const Row rows[] = {
      {LANG_ENGLISH, "Do you really want to quit?"},
      {LANG_KOREAN, "Do you really want to quit?"},  // no module of its own: the English one
      {LANG_CHINESE, "確定要結束嗎？"},
      {LANG_THAI, "ต้องการออกจริงหรือไม่?"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.language);
    ASSERT_TRUE(resources.LoadResourceForLanguage(row.language));
    EXPECT_EQ(resources.LoadString(151), row.quit);
  }
  resources.ReleaseLanguageModule();
  SetLauncherFolder("");
  EXPECT_EQ(resources.LoadString(151), "정말로 종료하시겠습니까?");
}

}  // namespace
}  // namespace veliro
