/*
 * Tests CActionManager through a real launcher dialog. Each test sets up a host prefix with a C:
 * drive, an in-process HTTP server and a recording dialog face. The tests then check
 * registry-based install detection, the action chosen after Run, button commands and the
 * server-state check before a game start. Message box contents are compared with the built-in
 * message texts by number.
 */
#include "app/action_manager.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

#include "app/launcher_dialog.h"
#include "base/message_table.h"
#include "base/resource_manager.h"
#include "app/vavezedudo_app.h"
#include "base/launcher_folder.h"
#include "config/setting_action.h"
#include "dialog_test_support.h"
#include "platform/last_error.h"
#include "platform/registry.h"
#include "launcher_config_fixture.h"
#include "support/captured_log.h"
#include "support/http_fault_server.h"
#include "support/temp_folder.h"

namespace veliro {
namespace {

using host::RegistryKey;
using host::RegistryRoot;
using host::RegistryValue;

// An unknown message number gives an empty string, so the comparison still runs rather than
// failing on an empty optional.
std::string Text(int id) { return std::string(BuiltInMessageText(id).value_or("")); }

class ActionManagerTest : public ::testing::Test {
 protected:
  // Each test starts from the built-in messages, a launcher folder of C:\Launcher, and launch
  // parameters whose config address points at the test server.
  void SetUp() override {
    ResourceManager::Instance().ReleaseLanguageModule();
    SetLauncherFolder("C:\\Launcher");
    std::filesystem::create_directories(prefix_.driveC() / "Launcher");
    CVAVezedudoApp::Instance().SetLaunchParameters(R"(/i:"tok" /r:1234567 /O)", "401107",
                                                   server_.Url("/config.ini"));
    // m_bInitDialog is set before Create, and the dialog then becomes the app's main window so
    // code that looks the window up finds this one.
    dialog_.m_bInitDialog = true;
    dialog_.Create();
    CVAVezedudoApp::Instance().SetMainWindow(dialog_.GetSafeHwnd());
    // The registry names are filled in after Create, so every test reads SOFTWARE\Zantor\Veliro
    // with the values InstallPath and Execute.
    LAUNCHER_CONFIG& config = Manager().m_LauncherConfig;
    config.szRegistryPath = "Zantor\\Veliro";
    config.szRegistryInstallPath = "InstallPath";
    config.szRegistryExecutePath = "Execute";
  }
  void TearDown() override {
    // The main window and launcher folder are reset so no test leaves them pointing at a destroyed
    // dialog.
    CVAVezedudoApp::Instance().SetMainWindow(host::kNoWindow);
    SetLauncherFolder("");
  }

  CActionManager& Manager() { return dialog_.ActionManager(); }

  // Create opens the key when it exists, so later calls overwrite values; a null argument leaves
  // that value as it was.
  void Register(RegistryRoot root, const char* installPath, const char* executePath) {
    RegistryKey key;
    ASSERT_EQ(RegistryKey::Create(root, "SOFTWARE\\Zantor\\Veliro", key), host::ERROR_SUCCESS);
    if (installPath) key.SetValue("InstallPath", RegistryValue::String(installPath));
    if (executePath) key.SetValue("Execute", RegistryValue::String(executePath));
  }
  // The comma expression creates the bin folder before WriteHost receives the file path; the file
  // holds just the two bytes "MZ".
  void InstallClientFiles() {
    test::TempFolder::WriteHost(
        (std::filesystem::create_directories(prefix_.driveC() / "Veliro" / "bin"),
         prefix_.driveC() / "Veliro" / "bin" / "game.exe"),
        "MZ");
  }


  // Members are built in declaration order and destroyed in reverse, so the prefix and server
  // outlive the dialog, and face_ exists before dialog_ takes it.
  test::TempPrefix prefix_;
  test::HttpFaultServer server_;
  test::FaceInstaller boxes_;
  test::RecordingFace face_;
  CZPNLauncherDlg dialog_{face_};
};

TEST_F(ActionManagerTest, CheckInstalledNeedsBothValuesAndAFile) {
  EXPECT_FALSE(Manager().CheckInstalled());   // no key

  // Only the Execute value is set here, so the install value is missing.
  Register(RegistryRoot::LocalMachine, nullptr, "C:\\Veliro\\bin\\game.exe");
  {
    // A missing value reads as empty and is told as such, before a failed read.
    test::CapturedLog log;
    EXPECT_FALSE(Manager().CheckInstalled());   // no install value
    // The missing value is logged with its own error line, and the read-failure line is never
    // reached.
    EXPECT_TRUE(log.Contains("CActionManager::CheckInstalled Registry Error(2) : 2"));
    EXPECT_FALSE(log.Contains("Registry Error(3)"));
  }
  // These calls reuse the key, so Execute keeps its earlier value while InstallPath is now empty;
  // the next call empties Execute.
  Register(RegistryRoot::LocalMachine, "", nullptr);
  EXPECT_FALSE(Manager().CheckInstalled());   // empty install value
  Register(RegistryRoot::LocalMachine, "C:\\Veliro", "");
  EXPECT_FALSE(Manager().CheckInstalled());   // empty execute value
  {
    RegistryKey key;
    RegistryKey::Open(RegistryRoot::LocalMachine, "SOFTWARE\\Zantor\\Veliro", key);
    key.DeleteValue("Execute");
  }
  EXPECT_FALSE(Manager().CheckInstalled());   // no execute value

  Register(RegistryRoot::LocalMachine, "C:\\Veliro", "C:\\Veliro\\bin\\game.exe");
  EXPECT_FALSE(Manager().CheckInstalled());   // folder missing
  // Nested empty folders do not count as an installation; a file further down does.
  std::filesystem::create_directories(prefix_.driveC() / "Veliro" / "empty" / "deeper");
  EXPECT_FALSE(Manager().CheckInstalled());   // only folders
  InstallClientFiles();
  EXPECT_TRUE(Manager().CheckInstalled());    // a file two levels down

  // RootCategory 1 looks below HKEY_CURRENT_USER instead.
  Manager().m_LauncherConfig.nRootCategory = 1;
  // The local-machine values are still present but are not read once nRootCategory is 1.
  EXPECT_FALSE(Manager().CheckInstalled());
  Register(RegistryRoot::CurrentUser, "C:\\Veliro", "C:\\Veliro\\bin\\game.exe");
  EXPECT_TRUE(Manager().CheckInstalled());
}

TEST_F(ActionManagerTest, CheckInstallPathRefreshesTheFolderAndTheProgram) {
  LAUNCHER_CONFIG& config = Manager().m_LauncherConfig;
  EXPECT_FALSE(Manager().CheckInstallPath());   // no key
  Register(RegistryRoot::LocalMachine, "", "C:\\Veliro\\bin\\game.exe");
  EXPECT_FALSE(Manager().CheckInstallPath());   // empty install folder
  Register(RegistryRoot::LocalMachine, "C:\\Veliro", "");
  EXPECT_FALSE(Manager().CheckInstallPath());   // empty program
  // Even a call that fails for an empty program has already copied the install folder into the
  // config.
  EXPECT_EQ(config.szInstallPath.str(), "C:\\Veliro");
  Register(RegistryRoot::LocalMachine, "C:\\Veliro", "C:\\Veliro\\bin\\game.exe");
  EXPECT_TRUE(Manager().CheckInstallPath());
  EXPECT_EQ(config.szExecutePath.str(), "C:\\Veliro\\bin\\game.exe");
  // "201119" starts the launcher of its install folder, whatever the registry names.
  config.szGameCode = "201119";
  Register(RegistryRoot::LocalMachine, "C:\\Aster", "");
  // Game code 201119 builds the program path from the install folder plus launcher.exe even when
  // Execute is empty.
  EXPECT_TRUE(Manager().CheckInstallPath());
  EXPECT_EQ(config.szExecutePath.str(), "C:\\Aster\\launcher.exe");
}

// The symlinks make the folder graph cyclic, so the scan must remember the folders it has already
// listed in order to finish.
TEST(ScanForFile, AFolderReachedAgainThroughALinkIsListedOnce) {
  test::TempPrefix prefix;
  const std::filesystem::path loop = prefix.driveC() / "Loop";
  std::filesystem::create_directories(loop / "empty");
  // Three links back into the folder and no file anywhere: a walk that lists a folder each time
  // it reaches it branches three ways at every level and never comes back.
  for (const char* name : {"a", "b", "c"}) std::filesystem::create_directory_symlink(loop, loop / name);

  const auto scan = [](std::string folder) {
    auto result = std::make_shared<std::promise<BOOL>>();
    std::future<BOOL> answer = result->get_future();
    // The scan runs on a detached thread behind a promise, so a scan that never returns fails the
    // test after 20 seconds instead of hanging it.
    std::thread([result, folder] { result->set_value(ScanForFile(folder)); }).detach();
    return answer;
  };
  std::future<BOOL> empty = scan("C:\\Loop");
  ASSERT_EQ(empty.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_FALSE(empty.get());

  // With one file two levels down, the same loop must answer true.
  test::TempFolder::WriteHost(loop / "empty" / "game.dat", "x");
  std::future<BOOL> filled = scan("C:\\Loop");
  ASSERT_EQ(filled.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_TRUE(filled.get());
}

TEST_F(ActionManagerTest, BrowserVersionFromTheRegistry) {
  // With no key, and then with a key but no Version value, the version falls back to 6.
  EXPECT_EQ(Manager().GetIEVer(), 6);
  RegistryKey key;
  ASSERT_EQ(RegistryKey::Create(RegistryRoot::LocalMachine, "Software\\Microsoft\\Internet Explorer", key),
            host::ERROR_SUCCESS);
  EXPECT_EQ(Manager().GetIEVer(), 6);   // no value
  key.SetValue("Version", RegistryValue::String("11.0.9600.19036"));
  // The number before the first dot is the result: "11.0.9600.19036" gives 11 and "9.11.9600"
  // gives 9.
  EXPECT_EQ(Manager().GetIEVer(), 11);
  key.SetValue("Version", RegistryValue::String("9.11.9600"));
  EXPECT_EQ(Manager().GetIEVer(), 9);
}

TEST_F(ActionManagerTest, ConfigOfAnInstalledClientGoesToPatchAndKeepsV2For401107) {
  test::ServeLauncherConfig(server_, "401107");
  Register(RegistryRoot::LocalMachine, "C:\\Veliro", "C:\\Veliro\\bin\\game.exe");
  InstallClientFiles();
  Manager().Run();
  EXPECT_EQ(Manager().m_eAction, ACT_PATCH);
  // Game code 401107 keeps the v2 page, and exactly one navigation reaches the face.
  EXPECT_EQ(dialog_.PageUrl(), server_.Url("/launcher/v2/main/index.html"));
  ASSERT_EQ(face_.navigations.size(), 1u);
  EXPECT_TRUE(boxes_->Shown().empty());
}

TEST_F(ActionManagerTest, StatusFileOfAnInterruptedCheckLeadsToTheFileCheck) {
  test::ServeLauncherConfig(server_, "201113");
  Register(RegistryRoot::LocalMachine, "C:\\Veliro", "C:\\Veliro\\bin\\game.exe");
  InstallClientFiles();
  // A status file with Step=1 in the launcher folder makes Run pick ACT_FILECHECK and set
  // m_bStatusFile.
  test::TempFolder::WriteHost(prefix_.Host("C:\\Launcher\\VAVezedudoStatus.ini"), "[Status]\r\nStep=1\r\n");
  Manager().Run();
  EXPECT_EQ(Manager().m_eAction, ACT_FILECHECK);
  EXPECT_TRUE(Manager().m_bStatusFile);
  // Every game code but "401107" moves its page from v2 to v3.
  EXPECT_EQ(dialog_.PageUrl(), server_.Url("/launcher/v3/main/index.html"));
}

// Without registry values or client files the install check fails; code 401107 then leads to
// ACT_SETTING without ending the dialog in failure.
TEST_F(ActionManagerTest, MissingClientGoesToSettingUnlessItsCodeStartsWith3) {
  test::ServeLauncherConfig(server_, "401107");
  Manager().Run();
  EXPECT_EQ(Manager().m_eAction, ACT_SETTING);
  EXPECT_FALSE(dialog_.EndedInFailure());
}

TEST_F(ActionManagerTest, MissingClientWithCode3xxIsRefused) {
  test::ServeLauncherConfig(server_, "300146");
  Manager().Run();
  const auto shown = boxes_->Shown();
  ASSERT_EQ(shown.size(), 1u);
  // Code 300146 shows one box titled with message 142 and saying message 203, and the dialog ends
  // in failure.
  EXPECT_EQ(shown[0].title, Text(142));
  EXPECT_EQ(shown[0].text, Text(203));
  EXPECT_NE(Manager().m_eAction, ACT_SETTING);
  EXPECT_TRUE(dialog_.EndedInFailure());
}

TEST_F(ActionManagerTest, ConfigWithoutPageAddressReports305) {
  test::ServeLauncherConfig(server_, "401107", false);
  Manager().Run();
  const auto shown = boxes_->Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Error Message");
  // The error code is written in parentheses before message 181, and the same code reaches the
  // status record.
  EXPECT_EQ(shown[0].text, "(305)\n" + Text(181));
  EXPECT_EQ(dialog_.StatusRecord().nResultCode, 305);
  EXPECT_TRUE(dialog_.EndedInFailure());
}

TEST_F(ActionManagerTest, SettingProposesTheFolderAndWaitsForInstall) {
  test::ServeLauncherConfig(server_, "401107");
  Manager().Run();
  ASSERT_EQ(Manager().m_eAction, ACT_SETTING);
  // The first Run chooses ACT_SETTING; the second carries it out and asks the dialog for the
  // no-install layout.
  Manager().Run();
  EXPECT_EQ(dialog_.DlgAction(), DLG_NOINSTALL);
  // The proposed folder is on C: because that is where the system folder lies in this prefix.
  EXPECT_EQ(dialog_.PathText(), "C:\\Zantor\\Veliro");   // the system folder is on C:
  EXPECT_EQ(Manager().m_eAction, ACT_DOWNLOAD);

  // A drive root is refused with message 144.
  std::string root = "D:\\";
  Manager().OnButtonClick("install", root);
  ASSERT_EQ(boxes_->Shown().size(), 1u);
  EXPECT_EQ(boxes_->Shown()[0].text, Text(144));
  std::string folder = "D:\\Games\\Veliro";
  // The command name is matched without regard to case, and a valid folder is taken with no
  // further box.
  Manager().OnButtonClick("INSTALL", folder);
  EXPECT_EQ(Manager().m_LauncherConfig.szInstallPath, "D:\\Games\\Veliro");
  EXPECT_EQ(boxes_->Shown().size(), 1u);
}

TEST_F(ActionManagerTest, FolderCommandMapsADriveRootToTheConfiguredFolder) {
  test::ServeLauncherConfig(server_, "401107");
  Manager().Run();
  Manager().Run();
  // boxes_->folder is what the folder picker returns in this test.
  boxes_->folder = "D:\\";
  std::string path = "ignored";
  Manager().OnButtonClick("Folder", path);
  // A drive root picked by the user becomes the configured Zantor\Veliro folder on that drive.
  EXPECT_EQ(path, "D:\\Zantor\\Veliro");
  boxes_->folder = "E:\\My Games";
  Manager().OnButtonClick("folder", path);
  EXPECT_EQ(path, "E:\\My Games");
  // A folder the user picks also moves the download path beneath it and sets m_bUserFolder.
  EXPECT_EQ(Manager().m_LauncherConfig.szDownloadPath, "E:\\My Games\\Temporary Folder");
  EXPECT_TRUE(Manager().m_bUserFolder);
}

// A start of a real child program through the host layer: a script stands in for the game.
TEST_F(ActionManagerTest, StartRunsTheGameWithItsArgumentsAndEndsTheRun) {
  const std::filesystem::path output = prefix_.driveC() / "args.txt";
  std::filesystem::create_directories(prefix_.driveC() / "Game");
  const std::filesystem::path script = prefix_.driveC() / "Game" / "game.sh";
  test::TempFolder::WriteHost(script, "#!/bin/sh\necho \"$@\" > '" + output.string() + "'\n");
  // owner_all gives the owner execute permission, so the host layer can start the script.
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);

  // m_pAction is set directly, without Run, so the start command works on a manager that never
  // loaded a config.
  Manager().m_pAction = CSettingAction::GetInstance();
  Manager().m_LauncherConfig.szExecutePath = "C:\\Game\\game.sh";
  Manager().m_LauncherConfig.szGameCode = "201113";
  CVAVezedudoApp::Instance().SetLaunchParameters("/i:tok /Real", "401107", "");
  std::string path;
  Manager().OnButtonClick("start", path);
  ASSERT_TRUE(Manager().m_piGameProcess.has_value());
  Manager().m_piGameProcess->Wait(10000);
  // The script writes its arguments to args.txt, so the file shows exactly what the game was
  // given.
  EXPECT_EQ(test::ReadHostFile(output), "/i:tok /Teal\n");
  // A successful start records one game start and result code 200.
  EXPECT_EQ(dialog_.StatusRecord().nGameStart, 1);
  EXPECT_EQ(dialog_.StatusRecord().nResultCode, 200);

  // The game starts once per run.
  Manager().OnButtonClick("patch_Start", path);
  EXPECT_TRUE(boxes_->Shown().empty());
}

TEST_F(ActionManagerTest, StartWithoutProgramRecords702AndAFailedStartRecords600) {
  Manager().m_pAction = CSettingAction::GetInstance();
  std::string path;
  Manager().OnButtonClick("Start", path);
  EXPECT_EQ(dialog_.StatusRecord().nResultCode, 702);
  EXPECT_TRUE(boxes_->Shown().empty());

  // A program path that does not exist records 600, shows message 203 and leaves no process
  // handle.
  Manager().m_LauncherConfig.szExecutePath = "C:\\Game\\missing.exe";
  Manager().OnButtonClick("Start", path);
  EXPECT_EQ(dialog_.StatusRecord().nResultCode, 600);
  ASSERT_EQ(boxes_->Shown().size(), 1u);
  EXPECT_EQ(boxes_->Shown()[0].text, Text(203));
  EXPECT_FALSE(Manager().m_piGameProcess.has_value());
}

// The server state query against the in-process server.
struct ServerCase {
  const char* name;
  test::ScriptedReply reply;
  // An empty verdict means the start is allowed; a number is the message the refusal must show.
  std::optional<int> verdict;
};

TEST_F(ActionManagerTest, ServerStateVerdictsDecideTheStart) {
  // night refuses with message 145 and closed with 147. All-pass replies, empty fields, a 503
  // status and a reply without a length all let the start through.
  const ServerCase cases[] = {
      {"all pass", test::ScriptedReply::Ok("a^b^pass^pass^pass^pass"), std::nullopt},
      {"night", test::ScriptedReply::Ok("a^b^night^pass"), 145},
      {"maintenance", test::ScriptedReply::Ok("a^b^pass^pass^closed"), 147},
      {"empty fields", test::ScriptedReply::Ok("a^b^^^"), std::nullopt},
      {"status 503", test::ScriptedReply::Status(503, "a^b^night"), std::nullopt},
      {"no length", [] {
         auto reply = test::ScriptedReply::Ok("a^b^night");
         reply.length = test::ScriptedReply::Length::Absent;
         return reply;
       }(), std::nullopt},
  };
  CVAVezedudoApp::Instance().SetLaunchParameters(R"(/i:"tok" /r:1234567 /O)", "201113", "");
  dialog_.SetPageUrl(server_.Url("/web/launcher/v3/index.html"));
  dialog_.SetGameCodeText("201113");
  Manager().m_pAction = CSettingAction::GetInstance();
  for (const ServerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The query path is built from the launch parameters, the game code and the page address set
    // above.
    server_.Script("/web/shutdown/tok/201113/index.html/1234567/O", c.reply);
    // Boxes accumulate over the loop, so each case compares against the count taken before it.
    const std::size_t before = boxes_->Shown().size();
    std::string path;
    Manager().OnButtonClick("start", path);   // no program: a start that is allowed records 702
    const auto shown = boxes_->Shown();
    if (c.verdict) {
      ASSERT_EQ(shown.size(), before + 1);
      EXPECT_EQ(shown.back().text, Text(*c.verdict));
    } else {
      EXPECT_EQ(shown.size(), before);
      EXPECT_EQ(dialog_.StatusRecord().nResultCode, 702);
    }
  }
  // Each of the six cases sends exactly one query.
  EXPECT_EQ(server_.RequestsFor("/web/shutdown/tok/201113/index.html/1234567/O").size(), 6u);
}

TEST_F(ActionManagerTest, MainGameCodesSkipTheServerQuery) {
  CVAVezedudoApp::Instance().SetLaunchParameters("/i:tok", "401107", "");
  dialog_.SetPageUrl(server_.Url("/web/launcher/v3/index.html"));
  Manager().m_pAction = CSettingAction::GetInstance();
  std::string path;
  Manager().OnButtonClick("start", path);
  // Game code 401107 starts without asking the server anything.
  EXPECT_TRUE(server_.Requests().empty());
}

}  // namespace
}  // namespace veliro
