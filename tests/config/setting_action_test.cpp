#include "config/setting_action.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/resource_manager.h"

namespace veliro {
namespace {

class SettingActionTest : public ::testing::Test {
 protected:
  ~SettingActionTest() override { CSettingAction::SetFolderPicker({}); }

  static CSettingAction& action() { return *CSettingAction::GetInstance(); }
};

TEST_F(SettingActionTest, RunKeepsTheWindowAndTheInstallFolder) {
  LAUNCHER_CONFIG config;
  config.hMainWnd = host::HWND{7};
  config.szInstallPath = "C:\\Games\\Veliro";
  action().SetError(306);
  EXPECT_EQ(action().Run(&config), TRUE);
  EXPECT_EQ(action().GetError(), 0);
  EXPECT_EQ(action().MainWindow(), host::HWND{7});
  EXPECT_EQ(action().InstallPath(), "C:\\Games\\Veliro");
}

TEST_F(SettingActionTest, TheFolderPickerReplacesTheFolderOnlyWhenTheUserConfirms) {
  LAUNCHER_CONFIG config;
  config.hMainWnd = host::HWND{9};
  action().Run(&config);

  std::optional<std::string> answer = "D:\\Veliro";
  host::HWND owner{};
  std::string title;
  UINT flags = 0;
  CSettingAction::SetFolderPicker([&](host::HWND window, std::string_view text, UINT browseFlags) {
    owner = window;
    title = text;
    flags = browseFlags;
    return answer;
  });

  std::string folder = "C:\\Games\\Veliro";
  EXPECT_EQ(action().ChooseFolder(&folder), 0);
  EXPECT_EQ(folder, "D:\\Veliro");
  EXPECT_EQ(owner, host::HWND{9});
  EXPECT_EQ(title, ResourceManager::Instance().LoadString(FOLDER_PICKER_TITLE_ID));
  EXPECT_FALSE(title.empty());
  EXPECT_EQ(flags, 7u);

  answer.reset();
  EXPECT_EQ(action().ChooseFolder(&folder), 0);
  EXPECT_EQ(folder, "D:\\Veliro");

  CSettingAction::SetFolderPicker({});
  EXPECT_EQ(action().ChooseFolder(&folder), 0);
  EXPECT_EQ(folder, "D:\\Veliro");
}

TEST_F(SettingActionTest, EveryOtherActionHasNoFolderChoice) {
  class Probe final : public CSingleAction<Probe> {
   public:
    BOOL Run(LAUNCHER_CONFIG*) override { return TRUE; }
  };
  std::string folder = "C:\\x";
  EXPECT_EQ(Probe::GetInstance()->ChooseFolder(&folder), 0);
  EXPECT_EQ(folder, "C:\\x");
  EXPECT_EQ(Probe::GetInstance(), Probe::GetInstance());
  Probe::DeleteInstance();
}

}  // namespace
}  // namespace veliro
