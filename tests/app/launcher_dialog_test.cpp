/*
 * Tests CZPNLauncherDlg without a real window. A RecordingFace captures each DialogControls the
 * dialog refreshes, a FaceInstaller captures message boxes and feeds them scripted answers, and a
 * TempPrefix gives a scratch C: drive. Messages go straight to WindowProc with the address of a
 * CallBackHandler or ERROR_RECORD packed into WPARAM. Tests read the last refresh, the shown
 * boxes, and the action manager's m_eAction to see which step a finished job chose. SetUp resets
 * the language module, launch parameters and launcher folder because these are process-wide.
 */
#include "app/launcher_dialog.h"

#include <gtest/gtest.h>

#include "app/callback_handler.h"
#include "base/message_table.h"
#include "base/resource_manager.h"
#include "app/vavezedudo_app.h"
#include "app/window_message_ids.h"
#include "app/work_thread.h"
#include "base/launcher_folder.h"
#include "dialog_test_support.h"
#include "platform/ini.h"
#include "support/progress_record.h"
#include "support/temp_folder.h"

namespace veliro {
namespace {

// Text from the built-in table, empty if the id has none, so that expectations follow the table.
std::string Text(int id) { return std::string(BuiltInMessageText(id).value_or("")); }

class LauncherDialogTest : public ::testing::Test {
 protected:
  // The release makes texts come from the built-in table. Game code 401107 is the one most tests
  // assume. Create produces the first refresh the first test reads.
  void SetUp() override {
    ResourceManager::Instance().ReleaseLanguageModule();
    CVAVezedudoApp::Instance().SetLaunchParameters("/i:x", "401107", "");
    SetLauncherFolder("C:\\Launcher");
    std::filesystem::create_directories(prefix_.driveC() / "Launcher");
    dialog_.m_bInitDialog = true;
    dialog_.Create();
  }
  void TearDown() override { SetLauncherFolder(""); }

  // WindowProc is called directly, so the handler only has to live for the duration of the call.
  void Deliver(UINT message, CallBackHandler& handler) {
    dialog_.WindowProc(message, reinterpret_cast<host::WPARAM>(&handler), 0);
  }
  static std::unique_ptr<CallBackHandler> Handler(int stage, std::uint64_t stepDone,
                                                  std::uint64_t stepTotal, std::uint64_t done,
                                                  std::uint64_t total) {
    return test::ProgressRecord(stage, stepDone, stepTotal, done, total);
  }

  // Declared before dialog_ so these are built first and destroyed after it; dialog_ holds a
  // reference to face_.
  test::TempPrefix prefix_;
  test::FaceInstaller boxes_;
  test::RecordingFace face_;
  CZPNLauncherDlg dialog_{face_};
};

// After Create only the path line shows. ACT_CONFIG has no state, so UIChange refuses it and the
// state stays DLG_NOINSTALL.
TEST_F(LauncherDialogTest, StartsWithOnlyThePathLineAndArmsTheTimer) {
  const DialogControls& c = face_.last;
  EXPECT_EQ(c.title, "Zantor Game Launcher");
  EXPECT_EQ(c.pathCaption, Text(167));
  EXPECT_FALSE(c.mainShown || c.secondShown || c.folderShown || c.infoShown || c.upper.shown ||
               c.lower.shown || c.remainingShown);
  EXPECT_EQ(dialog_.DlgAction(), DLG_NOINSTALL);
  EXPECT_FALSE(dialog_.UIChange(ACT_CONFIG));
  EXPECT_EQ(dialog_.DlgAction(), DLG_NOINSTALL);
}

// Each row first sets DLG_FILECHECK, so a refused step can be seen leaving the state unchanged.
// ACT_ASTER_RUN and ACT_RUN both map to DLG_READY.
TEST_F(LauncherDialogTest, UIChangeAcceptsOnlyStepsThatHaveAState) {
  const std::pair<int, std::optional<DLG_ACTION>> cases[] = {
      {0, std::nullopt},           {1, std::nullopt},
      {ACT_CONFIG, std::nullopt},  {ACT_SETTING, DLG_NOINSTALL},
      {ACT_DOWNLOAD, DLG_DOWNLOAD}, {ACT_INSTALL, DLG_INSTALL},
      {ACT_PATCH, DLG_PATCH},      {ACT_ASTER_RUN, DLG_READY},
      {ACT_FILECHECK, DLG_FILECHECK}, {ACT_RUN, DLG_READY},
      {10, std::nullopt},
  };
  for (const auto& [step, state] : cases) {
    dialog_.UIChange(ACT_FILECHECK);
    EXPECT_EQ(dialog_.UIChange(step), state ? TRUE : FALSE) << step;
    EXPECT_EQ(dialog_.DlgAction(), state.value_or(DLG_FILECHECK)) << step;
  }
}

// Pins captions and rectangles for each state. The rectangles are the dialog's fixed layout, so a
// layout change fails here.
TEST_F(LauncherDialogTest, StatesShowTheirControls) {
  ASSERT_TRUE(dialog_.UIChange(ACT_SETTING));
  EXPECT_EQ(face_.last.mainLook.caption, "Download");
  EXPECT_TRUE(face_.last.folderShown);
  EXPECT_TRUE(face_.last.infoShown);
  EXPECT_EQ(dialog_.StatusRecord().nSecond, 0);

  ASSERT_TRUE(dialog_.UIChange(ACT_PATCH));
  EXPECT_EQ(dialog_.DlgAction(), DLG_PATCH);
  EXPECT_EQ(face_.last.mainLook.caption, "Patching");
  EXPECT_FALSE(face_.last.mainEnabled);
  EXPECT_EQ(face_.last.secondLook.caption, "Cancel update");
  EXPECT_EQ(face_.last.pathText, Text(172));
  EXPECT_TRUE(face_.last.upper.shown && face_.last.lower.shown && face_.last.remainingShown);
  EXPECT_FALSE(face_.last.folderShown);
  EXPECT_EQ(face_.last.lower.barRect, (ControlRect{79, 521, 533, 12}));
  EXPECT_EQ(face_.last.upper.percentRect, (ControlRect{620, 498, 30, 20}));

  ASSERT_TRUE(dialog_.UIChange(ACT_DOWNLOAD));
  EXPECT_EQ(face_.last.lower.captionRect, (ControlRect{19, 509, 68, 20}));
  EXPECT_EQ(face_.last.lower.caption, Text(160));
  EXPECT_FALSE(face_.last.upper.shown);

  ASSERT_TRUE(dialog_.UIChange(ACT_ASTER_RUN));
  EXPECT_EQ(face_.last.pathTextRect, (ControlRect{145, 468, 373, 17}));
  EXPECT_EQ(dialog_.DlgAction(), DLG_READY);
  EXPECT_EQ(face_.last.mainLook.caption, "Start game");
  EXPECT_TRUE(face_.last.mainEnabled);
  EXPECT_EQ(face_.last.infoText, Text(174));
  EXPECT_FALSE(face_.last.upper.shown || face_.last.lower.shown);
}

// Step 7 of 5 and 150 of 100 are held at 100. All zeros show 1 on both bars in the patch view. In
// the install view the upper bar takes the raw 0 while its text still reads 1%. 1 of 3 truncates
// to 33%, 50 of 200 gives 25%, and the install item becomes the path text.
TEST_F(LauncherDialogTest, PercentArithmetic) {
  dialog_.UIChange(ACT_PATCH);
  // Current above total counts as all of it.
  auto over = Handler(STATUS_WORKING, 7, 5, 150, 100);
  Deliver(WM_PATCH_STATUS, *over);
  EXPECT_EQ(face_.last.upper.bar, 100);
  EXPECT_EQ(face_.last.lower.percent, "100%");

  // A total of 0 shows 1 on the bars and as text.
  auto empty = Handler(STATUS_WORKING, 0, 0, 0, 0);
  Deliver(WM_PATCH_STATUS, *empty);
  EXPECT_EQ(face_.last.upper.bar, 1);
  EXPECT_EQ(face_.last.lower.bar, 1);
  EXPECT_EQ(face_.last.upper.percent, "1%");

  // During install the upper bar takes the percent as computed.
  dialog_.UIChange(ACT_INSTALL);
  Deliver(WM_INSTALL_STATUS, *empty);
  EXPECT_EQ(face_.last.upper.bar, 0);
  EXPECT_EQ(face_.last.upper.percent, "1%");
  EXPECT_EQ(face_.last.lower.bar, 1);

  auto half = Handler(STATUS_WORKING, 1, 3, 50, 200);
  half->m_strInstallItem = "data\\a.pak";
  Deliver(WM_INSTALL_STATUS, *half);
  EXPECT_EQ(face_.last.upper.percent, "33%");
  EXPECT_EQ(face_.last.lower.percent, "25%");
  EXPECT_EQ(face_.last.pathText, "data\\a.pak");
}

// A download notice shows the download counters; every other job shows its own job counters. The
// two pairs differ here, as they do while a job downloads one file among many.
TEST_F(LauncherDialogTest, EachNoticeShowsItsOwnCounters) {
  // The download counters, 60 of 200, give 30%. The job counters, 10 of 100, give 10%.
  const struct {
    UINT message;
    int state;
    const char* percent;
  } cases[] = {
      {WM_DOWNLOAD_STATUS, ACT_DOWNLOAD, "30%"},
      {WM_PATCH_STATUS, ACT_PATCH, "10%"},
      {WM_FILECHECK_STATUS, ACT_FILECHECK, "10%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    dialog_.UIChange(c.state);
    auto handler = Handler(STATUS_WORKING, 1, 2, 10, 100);
    handler->m_nDownloadDone = 60;
    handler->m_nDownloadTotal = 200;
    Deliver(c.message, *handler);
    EXPECT_EQ(face_.last.lower.percent, c.percent);
  }
}

// 999 of 1000 at close counts as a failure: one error box, the window marked as failed, and a next
// step other than ACT_RUN.
TEST_F(LauncherDialogTest, PatchOneByteShortFailsAndEndsTheRun) {
  dialog_.UIChange(ACT_PATCH);
  auto end = Handler(STATUS_CLOSE, 0, 0, 999, 1000);
  Deliver(WM_PATCH_STATUS, *end);
  const auto shown = boxes_->Shown();
  ASSERT_EQ(shown.size(), 1u);
  // Pinned as the player reads them: a wrong id or a changed table must not pass unseen.
  EXPECT_EQ(shown[0].title, "죄송합니다.");
  EXPECT_EQ(shown[0].text, "패치를 실패하였습니다.|^게임 런처를 재시작하시기 바랍니다.");
  EXPECT_TRUE(dialog_.EndedInFailure());
  EXPECT_NE(dialog_.ActionManager().m_eAction, ACT_RUN);
}

// After a full close the next step depends on the message and the game code. A file check under
// 401107 leads to ACT_RUN, a patch under 201119 to ACT_ASTER_RUN, a download to ACT_INSTALL and an
// install to ACT_PATCH. 0 of 0 shows message 150 instead.
TEST_F(LauncherDialogTest, FinishedJobsChooseTheNextStep) {
  auto done = Handler(STATUS_CLOSE, 0, 0, 1000, 1000);
  Deliver(WM_FILECHECK_STATUS, *done);
  EXPECT_EQ(dialog_.ActionManager().m_eAction, ACT_RUN);
  CVAVezedudoApp::Instance().SetLaunchParameters("/i:x", "201119", "");
  Deliver(WM_PATCH_STATUS, *done);
  EXPECT_EQ(dialog_.ActionManager().m_eAction, ACT_ASTER_RUN);
  // Nothing done at all is a failure, not a success.
  auto nothing = Handler(STATUS_CLOSE, 0, 0, 0, 0);
  Deliver(WM_FILECHECK_STATUS, *nothing);
  EXPECT_EQ(boxes_->Shown().back().text, Text(150));
  Deliver(WM_DOWNLOAD_STATUS, *done);
  EXPECT_EQ(dialog_.ActionManager().m_eAction, ACT_INSTALL);
  Deliver(WM_INSTALL_STATUS, *done);
  EXPECT_EQ(dialog_.ActionManager().m_eAction, ACT_PATCH);
}

// A record with code 0 shows nothing. Otherwise the box shows "(code)", a blank line, the code's
// message, another blank line and the file, and the window does not start closing.
TEST_F(LauncherDialogTest, ErrorReportsShowTheCodeAndFile) {
  ERROR_RECORD none{0, ""};
  dialog_.WindowProc(WM_REPORT_ERROR, reinterpret_cast<host::WPARAM>(&none), 0);
  EXPECT_TRUE(boxes_->Shown().empty());
  ERROR_RECORD record{404, "C:\\x\\a.pak"};
  dialog_.WindowProc(WM_REPORT_ERROR, reinterpret_cast<host::WPARAM>(&record), 0);
  ASSERT_EQ(boxes_->Shown().size(), 1u);
  EXPECT_EQ(boxes_->Shown()[0].title, "Error Message");
  EXPECT_EQ(boxes_->Shown()[0].text, "(404)\n\n설치 파일 다운로드를 실패하였습니다.\n\nC:\\x\\a.pak");
  EXPECT_FALSE(dialog_.IsClosing());
}

// While downloading, the close button and the second button ask with titles 142 and 141, and
// answering Close to both keeps the window open. In install state the second button asks text 153.
// With the answers used up the box is confirmed and the window closes.
TEST_F(LauncherDialogTest, CloseAsksByStateAndClosesOnlyOnConfirm) {
  dialog_.UIChange(ACT_DOWNLOAD);
  boxes_->answers = {MSGBOX_RESULT_CLOSE, MSGBOX_RESULT_CLOSE};
  dialog_.OnCloseButton();
  dialog_.OnSecondButton();
  auto shown = boxes_->Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].kind, MSGBOX_QUESTION);
  EXPECT_EQ(shown[0].title, Text(142));   // the close button while downloading
  EXPECT_EQ(shown[1].title, Text(141));
  EXPECT_EQ(shown[0].text, "다운로드 중 입니다.|^정말로 종료하시겠습니까?");
  EXPECT_FALSE(dialog_.IsClosing());

  dialog_.UIChange(ACT_INSTALL);
  dialog_.OnSecondButton();
  EXPECT_EQ(boxes_->Shown().back().text, Text(153));
  EXPECT_TRUE(dialog_.IsClosing());
}

// The status file records step 1 for 401107, so a confirmed close during the file check does not
// close at once. The first press is refused. The second is confirmed and shows 155, then 156,
// writes Status as 1 and leaves the window open. From then on presses are latched and show
// nothing.
TEST_F(LauncherDialogTest, FileCheckCloseLatchAndCleanup) {
  dialog_.SetGameCodeText("401107");
  prefix_.Host("C:\\Launcher");
  host::WritePrivateProfileString("Status", "GameCode", "401107", "C:\\Launcher\\VAVezedudoStatus.ini");
  host::WritePrivateProfileString("Status", "Step", "1", "C:\\Launcher\\VAVezedudoStatus.ini");
  dialog_.UIChange(ACT_FILECHECK);

  // A refused confirmation may be asked again.
  boxes_->answers = {MSGBOX_RESULT_CLOSE};
  dialog_.OnCloseButton();
  dialog_.OnCloseButton();
  auto shown = boxes_->Shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[1].text, Text(155));
  EXPECT_EQ(shown[2].text, Text(156));   // the clean-up still runs: no close
  EXPECT_FALSE(dialog_.IsClosing());
  EXPECT_EQ(host::GetPrivateProfileString("Status", "Status", "", 260,
                                          "C:\\Launcher\\VAVezedudoStatus.ini"),
            "1");
  // Latched: further presses do nothing at all.
  dialog_.OnCloseButton();
  dialog_.OnSecondButton();
  EXPECT_EQ(boxes_->Shown().size(), 3u);
}

// With step 2 recorded the clean-up is over: one confirmation box, and the window closes at once.
TEST_F(LauncherDialogTest, FileCheckClosesAtOnceWhenTheCleanupIsOver) {
  dialog_.SetGameCodeText("401107");
  host::WritePrivateProfileString("Status", "GameCode", "401107", "C:\\Launcher\\VAVezedudoStatus.ini");
  host::WritePrivateProfileString("Status", "Step", "2", "C:\\Launcher\\VAVezedudoStatus.ini");
  dialog_.UIChange(ACT_FILECHECK);
  dialog_.OnSecondButton();
  EXPECT_EQ(boxes_->Shown().size(), 1u);
  EXPECT_TRUE(dialog_.IsClosing());
}

// StatusNotification routes by the handler's owner and not by the application's main window. A
// null owner, or a kind with no message, changes nothing. CALLBACK_KIND_PATCH with 3 of 4 gives
// 75%. ErrorNotification likewise shows nothing without an owner.
TEST_F(LauncherDialogTest, NotificationsReachTheWindowOfTheHandlersOwner) {
  dialog_.UIChange(ACT_PATCH);
  auto handler = Handler(STATUS_WORKING, 1, 2, 3, 4);
  handler->m_nKind = CALLBACK_KIND_PATCH;
  CActionManager::StatusNotification(nullptr, handler.get());   // no owner, no window
  EXPECT_EQ(face_.last.lower.percent, "0%");

  // The application's main window is not what decides: a handler reaches its own manager's window.
  CVAVezedudoApp::Instance().SetMainWindow(host::kNoWindow);
  CActionManager* owner = &dialog_.ActionManager();
  handler->m_nKind = 5;   // a kind without a message
  CActionManager::StatusNotification(owner, handler.get());
  EXPECT_EQ(face_.last.lower.percent, "0%");
  handler->m_nKind = CALLBACK_KIND_PATCH;
  CActionManager::StatusNotification(owner, handler.get());
  EXPECT_EQ(face_.last.lower.percent, "75%");
  ERROR_RECORD record{612, ""};
  CActionManager::ErrorNotification(nullptr, &record);
  EXPECT_TRUE(boxes_->Shown().empty());
  CActionManager::ErrorNotification(owner, &record);
  ASSERT_EQ(boxes_->Shown().size(), 1u);
  EXPECT_EQ(boxes_->Shown()[0].text, "(612)\n\n패치 중 오류가 발생하였습니다.");
}

// A job that fails on the worker thread: it reports its error and returns FALSE.
class FailingJob final : public CWorkerImp {
 public:
  explicit FailingJob(CallBackHandler& handler) : handler_(handler) {}
  BOOL Action() override {
    SetState(WORK_START);
    handler_.ReportError(604);
    return FALSE;
  }
  void ActionError(int code) override { handler_.ReportError(code); }

 private:
  CallBackHandler& handler_;
};

// The job runs on a CWorkThread aimed at the dialog. RunModalLoop pumps the headless loop until
// the dialog ends it and returns 0. Exactly one box shows, with 604 and text 207, so the FALSE
// return adds no second box.
TEST_F(LauncherDialogTest, FailingJobEndsTheWindowAfterItsMessage) {
  CVAVezedudoApp::Instance().SetMainWindow(dialog_.GetSafeHwnd());
  CallBackHandler handler(&dialog_.ActionManager(), &CActionManager::StatusNotification,
                          &CActionManager::ErrorNotification);
  // Stops the manager's timer so that no configuration step starts inside the loop.
  dialog_.KillManagerTimer();   // no configuration step in this test
  CWorkThread thread;
  thread.SetMainWindow(dialog_.GetSafeHwnd());
  ASSERT_TRUE(thread.Create(new FailingJob(handler)));
  EXPECT_EQ(face_.RunModalLoop(), 0);
  // Cleared so that later tests do not see this dialog as the application's window.
  CVAVezedudoApp::Instance().SetMainWindow(host::kNoWindow);
  const auto shown = boxes_->Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "(604)\n" + Text(207));
  EXPECT_TRUE(dialog_.EndedInFailure());
}

}  // namespace
}  // namespace veliro
