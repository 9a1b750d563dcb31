/*
 * Checks the built-in message table by number, and the ResourceManager singleton that serves texts
 * either from a loaded language module or from that table. Every ResourceManager test shares
 * Instance(), so the test that loads a module releases it before it ends.
 */
#include "base/message_table.h"

#include <gtest/gtest.h>

#include "base/resource_manager.h"
#include "base/launcher_folder.h"
#include "support/temp_folder.h"

namespace veliro {
namespace {

TEST(MessageTable, HoldsEveryNumberExceptTheGap) {
  // Ids 140 to 234 and 265 to 277 have text, and the gap 235 to 264 has none; 139 and 278, just
  // outside the range, have none either.
  for (int id = 140; id <= 277; ++id) {
    EXPECT_EQ(BuiltInMessageText(id).has_value(), id < 235 || id > 264) << id;
  }
  EXPECT_FALSE(BuiltInMessageText(139));
  EXPECT_FALSE(BuiltInMessageText(278));
}

TEST(MessageTable, KeepsTheTextsExactly) {
  EXPECT_EQ(BuiltInMessageText(140), "Zantor Game Launcher");
  EXPECT_EQ(BuiltInMessageText(151), "정말로 종료하시겠습니까?");
  EXPECT_EQ(BuiltInMessageText(160), "다운로드 ");   // the trailing blank belongs to it
  EXPECT_EQ(BuiltInMessageText(143),
            "파일 체크 중 강제 종료되었습니다.|^파일 체크를 다시 실행 합니다.");
  EXPECT_EQ(BuiltInMessageText(189),
            "\n디스크 공간이 부족합니다.\n\n충분한 공간을 준비하여 다시 설치하여 주세요.");
  // Some ids share a text: 177 returns the same as 176, and 209 the same as 204.
  EXPECT_EQ(BuiltInMessageText(177), BuiltInMessageText(176));
  EXPECT_EQ(BuiltInMessageText(209), BuiltInMessageText(204));
  EXPECT_EQ(BuiltInMessageText(277), "Cancel installation");
}

TEST(ResourceManager, ChoosesTheLanguageModuleByPrimaryLanguage) {
  EXPECT_STREQ(ResourceManager::LanguageModuleName(0x04), "resTHA.dll");
  // Only the primary language picks the module, so 0x0404 gives the same file as 0x04.
  EXPECT_STREQ(ResourceManager::LanguageModuleName(0x0404), "resTHA.dll");
  EXPECT_STREQ(ResourceManager::LanguageModuleName(0x1E), "resTHI.dll");
  EXPECT_STREQ(ResourceManager::LanguageModuleName(0x12), "resSEA.dll");
  EXPECT_STREQ(ResourceManager::LanguageModuleName(0x09), "resSEA.dll");
}

TEST(ResourceManager, WithoutAModuleTheProgramsTextsServe) {
  ResourceManager& resources = ResourceManager::Instance();
  EXPECT_FALSE(resources.LoadResourceForLanguage(0x12));   // no resSEA.dll anywhere near the tests
  EXPECT_FALSE(resources.HasLanguageModule());
  EXPECT_EQ(resources.LoadString(151), "정말로 종료하시겠습니까?");
  // 240 lies in the table's gap, so the built-in source yields an empty string.
  EXPECT_EQ(resources.LoadString(240), "");
}

TEST(ResourceManager, ALoadedModuleIsTheOnlySourceOfTexts) {
  ResourceManager& resources = ResourceManager::Instance();
  // Fails unless resTHI.dll sits beside the test program.
  ASSERT_TRUE(resources.LoadResourceForLanguage(0x1E)) << "resTHI.dll beside the suite";
  EXPECT_EQ(resources.LoadString(151), "ต้องการออกจริงหรือไม่?");
  // No fallback from the module to the program's own table.
  EXPECT_EQ(resources.LoadString(152), "");
  // Once the module is released, the built-in table serves again, so 152 has text.
  resources.ReleaseLanguageModule();
  EXPECT_EQ(resources.LoadString(152), "다운로드 중 입니다.|^정말로 종료하시겠습니까?");
}

TEST(ResourceManager, NeverLoadsAModuleFromTheWorkingFolder) {
  const std::filesystem::path suiteFolder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  ASSERT_TRUE(std::filesystem::exists(suiteFolder / "resTHI.dll"));
  const std::filesystem::path previous = std::filesystem::current_path();
  // The working folder holds resTHI.dll, while the launcher folder is an empty C:\Launcher; the
  // load must fail, so only the launcher folder is searched.
  std::filesystem::current_path(suiteFolder);
  test::TempPrefix prefix;
  std::filesystem::create_directories(prefix.driveC() / "Launcher");
  SetLauncherFolder("C:\\Launcher");
  EXPECT_FALSE(ResourceManager::Instance().LoadResourceForLanguage(0x1E));
  SetLauncherFolder("");
  std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace veliro
