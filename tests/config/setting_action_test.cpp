/*
 * Covers CSettingAction, the singleton action whose Run keeps the main window and the install
 * folder and whose ChooseFolder opens a folder picker. Also covers the CSingleAction base, whose
 * ChooseFolder leaves the folder alone. The picker tests install a recording face that answers
 * with a folder, or with none to act as a cancel.
 */
#include "config/setting_action.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/resource_manager.h"
#include "support/recording_face.h"

namespace veliro {
namespace {

class SettingActionTest : public ::testing::Test {
 protected:
  static CSettingAction& action() { return *CSettingAction::GetInstance(); }
};

TEST_F(SettingActionTest, RunKeepsTheWindowAndTheInstallFolder) {
  LAUNCHER_CONFIG config;
  config.hMainWnd = host::HWND{7};
  config.szInstallPath = "C:\\Games\\Veliro";
  // 306 is set only so that the test can see Run reset the error to 0.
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

  std::string folder = "C:\\Games\\Veliro";
  {
    test::FaceInstaller face;
    face->folder = "D:\\Veliro";
    EXPECT_EQ(action().ChooseFolder(&folder), 0);
    EXPECT_EQ(folder, "D:\\Veliro");
    const auto calls = face->PickerCalls();
    ASSERT_EQ(calls.size(), 1u);
    // The picker is owned by the window given to Run, takes its title from the resource string
    // FOLDER_PICKER_TITLE_ID, and gets flags 7.
    EXPECT_EQ(calls[0].owner, host::HWND{9});
    EXPECT_EQ(calls[0].title, ResourceManager::Instance().LoadString(FOLDER_PICKER_TITLE_ID));
    EXPECT_FALSE(calls[0].title.empty());
    EXPECT_EQ(calls[0].flags, 7u);

    // A reset folder acts as a cancelled picker: the folder keeps its value and the call still
    // returns 0.
    face->folder.reset();
    EXPECT_EQ(action().ChooseFolder(&folder), 0);
    EXPECT_EQ(folder, "D:\\Veliro");
  }

  // With the face gone, the call also returns 0 and leaves the folder unchanged.
  EXPECT_EQ(action().ChooseFolder(&folder), 0);
  EXPECT_EQ(folder, "D:\\Veliro");
}

TEST_F(SettingActionTest, EveryOtherActionHasNoFolderChoice) {
  // A minimal action built on CSingleAction shows that the base ChooseFolder returns 0 without
  // touching the folder, and that GetInstance returns the same object on each call until
  // DeleteInstance.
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
