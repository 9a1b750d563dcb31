// The Qt window's behaviour on the offscreen platform: what each state shows, what the job
// messages write, the close confirmations, the message box and the folder picker, and the
// message loop under all of it.

#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QMouseEvent>
#include <QSignalSpy>
#include <thread>

#include "base/deployment.h"
#include "base/message_box.h"
#include "app/window_message_ids.h"
#include "config/setting_action.h"
#include "platform/window_messages.h"
#include "ui/folder_dialog.h"
#include "ui/qt_message_loop.h"
#include "ui/skin_images.h"
#include "window_fixture.h"

namespace veliro::ui::test {
namespace {

// Null counts as not shown. isHidden is used rather than isVisible because the top-level window
// stays hidden until its page loads, and isVisible would then be false for every child.
bool Shown(const QWidget* widget) { return widget != nullptr && !widget->isHidden(); }

// One expected window state: the data row's name, the step passed to UIChange, the main and second
// button captions, whether the main button is enabled, which optional controls are shown, and the
// path label's caption.
struct StateRow {
  const char* name;
  int step;
  QString mainCaption;
  bool mainEnabled;
  QString secondCaption;
  bool folder, remaining, upper, lower, info;
  QString pathCaption;
};

}  // namespace

// Qt Test runs each private slot as a test case, with init and cleanup around each one, so every
// test starts from a new WindowUnderTest.
class WindowBehaviourTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InstallFontFallbacks(); }
  void init() { w_ = std::make_unique<WindowUnderTest>(); }
  // Pending modal answers are dropped before the window is destroyed.
  void cleanup() {
    ForgetModalAnswers();
    w_.reset();
  }

  void staysHiddenUntilThePageHasLoaded() {
    LauncherWindow& window = w_->Window();
    QVERIFY(!window.isVisible());
    // Only the page, version, window buttons and path line are there after initialisation.
    QVERIFY(Shown(window.Button(1000)) && Shown(window.Button(1002)));
    QVERIFY(Shown(window.Label(1019)) && Shown(window.Label(1015)));
    for (const int id : {1013, 1014, 1016}) QVERIFY2(!Shown(window.Button(id)), qPrintable(QString::number(id)));
    for (const int id : {1010, 1012, 1017, 1020, 1021, 1022, 1023}) QVERIFY(!Shown(window.Label(id)));
    QVERIFY(!Shown(window.Favourite()));
    QCOMPARE(window.VersionText()->text(), Text(224).replace("%s", QString::fromStdString(ProductVersion())));

    // Skin starts the page load; the window becomes visible only once the event loop has run,
    // which QTRY_VERIFY does while it polls.
    w_->Skin();
    QVERIFY(!window.isVisible());   // the page's download completes on the loop, not at once
    QTRY_VERIFY(window.isVisible());
    QVERIFY(w_->Dialog().IsPageShown());
    QCOMPARE(window.size(), QSize(872, 577));
    // Shaped: the rounded corners are outside, the rest inside.
    const QRegion mask = window.mask();
    // For the 872 x 577 window, (0, 0) and (871, 576) are its first and last pixels, both in
    // rounded corners.
    QVERIFY(!mask.contains(QPoint(0, 0)) && !mask.contains(QPoint(871, 576)));
    QVERIFY(mask.contains(QPoint(10, 0)) && mask.contains(QPoint(436, 300)) && mask.contains(QPoint(0, 10)));
  }

  void eachStateShowsItsControls_data() {
    QTest::addColumn<int>("row");
    // Each data row carries only its index into Rows(), named by the row's name.
    for (int i = 0; i < 6; ++i) QTest::newRow(Rows()[static_cast<std::size_t>(i)].name) << i;
  }
  void eachStateShowsItsControls() {
    QFETCH(int, row);
    const StateRow& expected = Rows()[static_cast<std::size_t>(row)];
    w_->Skin();
    LauncherWindow& window = w_->Window();
    // The states in the order a first install walks through them.
    for (int i = 0; i <= row; ++i) QVERIFY(w_->Dialog().UIChange(Rows()[static_cast<std::size_t>(i)].step));
    QCOMPARE(window.Button(1013)->text(), expected.mainCaption);
    QVERIFY(Shown(window.Button(1013)));
    QCOMPARE(window.Button(1013)->isEnabled(), expected.mainEnabled);
    QCOMPARE(window.Button(1016)->text(), expected.secondCaption);
    QVERIFY(window.Button(1016)->isEnabled());
    QCOMPARE(Shown(window.Button(1014)), expected.folder);
    QCOMPARE(Shown(window.Label(1017)), expected.remaining);
    QCOMPARE(Shown(window.Label(1022)), expected.remaining);
    QCOMPARE(Shown(window.UpperBar()), expected.upper);
    QCOMPARE(Shown(window.Label(1010)), expected.upper);
    QCOMPARE(Shown(window.LowerBar()), expected.lower);
    QCOMPARE(Shown(window.Label(1012)), expected.lower);
    QCOMPARE(Shown(window.Label(1023)), expected.info);
    QCOMPARE(window.Label(1019)->Text(), expected.pathCaption);
    // The main button is shaped by its 157 x 45 mask, the second by its 157 x 30 one.
    QCOMPARE(window.Button(1013)->geometry(), QRect(693, 456, 157, 45));
    QCOMPARE(window.Button(1016)->geometry(), QRect(693, 505, 157, 30));
    // With both bars shown the lower bar sits at y 521; in the download state only the lower bar
    // shows, and it moves up to 511.
    if (expected.upper) {
      QCOMPARE(window.UpperBar()->geometry(), QRect(79, 500, 533, 12));
      QCOMPARE(window.LowerBar()->geometry(), QRect(79, 521, 533, 12));
      QCOMPARE(window.Label(1020)->geometry(), QRect(25, 498, 61, 20));
      QCOMPARE(window.Label(1012)->geometry(), QRect(620, 519, 30, 20));
    } else if (expected.lower) {
      QCOMPARE(window.LowerBar()->geometry(), QRect(79, 511, 533, 12));
      QCOMPARE(window.Label(1021)->Text(), Text(160));
    }
    // Only the ready state checks where label 1015 sits.
    if (expected.step == ACT_RUN) QCOMPARE(window.Label(1015)->geometry(), QRect(145, 468, 373, 17));
  }

  void jobMessagesDriveBarsAndTexts() {
    w_->Skin();
    LauncherWindow& window = w_->Window();
    struct Case {
      const char* name;
      int step;
      UINT message;
      int stage;
      std::uint64_t stepDone, stepTotal, done, total;
      int upperBar, lowerBar;
      QString upperText, lowerText;
    };
    // Worked percentages from the table: 50 of 100 gives 50, 1 of 3 gives 33, and 7 of a total of
    // 5 stops at 100. A zero total, or 0 done on the patch step, still shows 1%, while install's
    // upper bar stays at 0 even though its text reads 1%.
    const Case cases[] = {
        {"download started", ACT_DOWNLOAD, WM_DOWNLOAD_STATUS, 20, 0, 0, 0, 0, 0, 1, "", "1%"},
        {"download half", ACT_DOWNLOAD, WM_DOWNLOAD_STATUS, 30, 0, 0, 50, 100, 0, 50, "", "50%"},
        {"download past its total", ACT_DOWNLOAD, WM_DOWNLOAD_STATUS, 30, 0, 0, 7, 5, 0, 100, "", "100%"},
        {"install keeps 0 on its upper bar", ACT_INSTALL, WM_INSTALL_STATUS, 30, 0, 10, 0, 0, 0, 1, "1%", "1%"},
        {"patch shows 1 for 0", ACT_PATCH, WM_PATCH_STATUS, 30, 0, 10, 3, 4, 1, 75, "1%", "75%"},
        {"file check", ACT_FILECHECK, WM_FILECHECK_STATUS, 30, 9, 10, 1, 3, 90, 33, "90%", "33%"},
    };
    for (const Case& c : cases) {
      // Each case first sets its state, then delivers the job message with a freshly built
      // progress record.
      w_->Dialog().UIChange(c.step);
      auto handler = Progress(c.stage, c.stepDone, c.stepTotal, c.done, c.total);
      w_->Deliver(c.message, *handler);
      QVERIFY2(window.LowerBar()->Pos() == c.lowerBar, c.name);
      QVERIFY2(window.Label(1012)->Text() == c.lowerText, c.name);
      // The download cases have no upper text, so only the other states check the upper bar and
      // the file path label.
      if (!c.upperText.isEmpty()) {
        QVERIFY2(window.UpperBar()->Pos() == c.upperBar, c.name);
        QVERIFY2(window.Label(1010)->Text() == c.upperText, c.name);
        QVERIFY2(window.Label(1015)->Text() == "Data\\Maps\\forest_03.pak", c.name);
      }
      // The remaining time reads "hh:mm:ss".
      QVERIFY2(window.Label(1017)->Text().contains(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$")), c.name);
    }
  }

  void errorReportsShowABoxAndKeepTheState() {
    w_->Skin();
    w_->Dialog().UIChange(ACT_PATCH);
    QString title;
    QString type;
    // QVERIFY inside the lambda returns from the lambda, not from the test, but Qt Test still
    // records the failure.
    WhenModalOpens([&](QWidget* modal) {
      auto* box = qobject_cast<CMsgBox*>(modal);
      QVERIFY(box != nullptr);
      title = box->windowTitle();
      type = QString::number(box->Type());
      // Clicking the confirm button ends the box's modal loop, so WindowProc returns.
      QTest::mouseClick(box->ConfirmButton(), Qt::LeftButton);
    });
    ERROR_RECORD record{};
    record.nCode = 304;
    record.strFile = "config.ini";
    // The record is passed by address in the WPARAM and must outlive the call, which it does here
    // because the box runs modally within WindowProc.
    w_->Dialog().WindowProc(WM_REPORT_ERROR, reinterpret_cast<host::WPARAM>(&record), 0);
    QCOMPARE(title, Text(157));
    QCOMPARE(type, QString("20"));
    // After the error is reported, the dialog is still in its patch action.
    QCOMPARE(w_->Dialog().DlgAction(), DLG_PATCH);
  }

  void closeAsksFirstAndClosesOnConfirm() {
    w_->Skin();
    w_->Dialog().UIChange(ACT_PATCH);
    QString text;
    WhenModalOpens([&](QWidget* modal) {
      auto* box = qobject_cast<CMsgBox*>(modal);
      text = box->Message();
      QTest::mouseClick(box->CloseButton(), Qt::LeftButton);   // "Close" keeps the launcher open
    });
    // The click goes to (11, 11) inside the button rather than its default centre point.
    QTest::mouseClick(w_->Window().Button(1000), Qt::LeftButton, {}, QPoint(11, 11));
    QVERIFY(!w_->Dialog().IsClosing());
    QCOMPARE(text, Text(154));

    // A new handler is set before each click, because each close request opens its own box.
    WhenModalOpens([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    QTest::mouseClick(w_->Window().Button(1016), Qt::LeftButton);
    QVERIFY(!w_->Dialog().IsClosing());   // Escape answers 61: not a confirmation

    WhenModalOpens([](QWidget* modal) {
      QTest::mouseClick(qobject_cast<CMsgBox*>(modal)->ConfirmButton(), Qt::LeftButton);
    });
    QTest::mouseClick(w_->Window().Button(1016), Qt::LeftButton);
    QVERIFY(w_->Dialog().IsClosing());
  }

  void enterAndEscapeNeverCloseTheWindow() {
    w_->Skin();
    QTRY_VERIFY(w_->Window().isVisible());
    for (const int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
      QTest::keyClick(&w_->Window(), static_cast<Qt::Key>(key));
    }
    // The short wait lets any queued close request be processed before the window is checked.
    QTest::qWait(50);
    QVERIFY(w_->Window().isVisible());
    QVERIFY(!w_->Dialog().IsClosing());
  }

  void draggingTheSkinMovesTheWindow() {
    w_->Skin();
    QTRY_VERIFY(w_->Window().isVisible());
    LauncherWindow& window = w_->Window();
    window.move(50, 40);
    const QPoint local(300, 20);
    const QPoint global = window.mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(&window, &press);
    QMouseEvent move(QEvent::MouseMove, local + QPoint(40, 25), global + QPoint(40, 25), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(&window, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global + QPoint(40, 25), Qt::LeftButton,
                        Qt::NoButton, {});
    QApplication::sendEvent(&window, &release);
    // The window starts at (50, 40) and the mouse moves by (40, 25) while the button is held, so
    // the window ends at (90, 65).
    QCOMPARE(window.pos(), QPoint(90, 65));
  }

  void boxLayoutsAndResults_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<int>>("bandTops");
    QTest::addColumn<int>("answer");   // 0 confirm, 1 close, 2 Escape, 3 Enter
    QTest::addColumn<int>("result");
    // Type 20 shows one button and type 10 shows two. Each "|^" in a message starts a new band 18
    // pixels lower (65, 83, 101), and a message without bands is placed at 90. Confirm answers 50
    // and Close 60, and Escape and Enter both answer 61.
    QTest::newRow("one band, one button") << 20 << Text(151) << QList<int>{65} << 0 << 50;
    QTest::newRow("two bands, two buttons") << 10 << Text(152) << QList<int>{65, 83} << 1 << 60;
    QTest::newRow("three bands, Escape") << 10 << QString("a|^b|^c") << QList<int>{65, 83, 101} << 2 << 61;
    QTest::newRow("equal parts both shown, Enter") << 10 << QString("x|^x") << QList<int>{65, 83} << 3 << 61;
    QTest::newRow("question without bands") << 10 << Text(174) << QList<int>{90} << 0 << 50;
  }
  void boxLayoutsAndResults() {
    QFETCH(int, type);
    QFETCH(QString, message);
    QFETCH(QList<int>, bandTops);
    QFETCH(int, answer);
    QFETCH(int, result);
    CMsgBox box(nullptr, type, Text(141), message);
    QCOMPARE(box.size(), QSize(271, 207));
    QVERIFY(!box.mask().contains(QPoint(0, 0)) && box.mask().contains(QPoint(135, 100)));
    QList<int> tops;
    for (const QRect& band : box.MessageBands()) tops << band.top();
    QCOMPARE(tops, bandTops);
    // cx is 135 by integer division. A single button sits at 96, and a pair sits at 57 and 135,
    // each 77 wide.
    const int cx = 271 / 2;
    if (type == 20) {
      QVERIFY(box.CloseButton()->isHidden());
      QCOMPARE(box.ConfirmButton()->pos(), QPoint(cx - 39, 150));
    } else {
      QCOMPARE(box.ConfirmButton()->pos(), QPoint(cx - 78, 150));
      QCOMPARE(box.CloseButton()->pos(), QPoint(cx, 150));
    }
    QCOMPARE(box.ConfirmButton()->size(), QSize(77, 30));
    // The handler must be set before Run, which blocks in the box's modal loop until a click or
    // key answers it.
    WhenModalOpens([answer](QWidget* modal) {
      auto* shown = qobject_cast<CMsgBox*>(modal);
      switch (answer) {
        case 0: QTest::mouseClick(shown->ConfirmButton(), Qt::LeftButton); break;
        case 1: QTest::mouseClick(shown->CloseButton(), Qt::LeftButton); break;
        case 2: QTest::keyClick(shown, Qt::Key_Escape); break;
        default: QTest::keyClick(shown, Qt::Key_Return); break;
      }
    });
    QCOMPARE(box.Run(), result);
  }

  void boxesAskedOnAWorkerShowOnTheWindowThread() {
    std::thread::id shownOn;
    WhenModalOpens([&](QWidget* modal) {
      shownOn = std::this_thread::get_id();
      QTest::mouseClick(qobject_cast<CMsgBox*>(modal)->ConfirmButton(), Qt::LeftButton);
    });
    int answer = 0;
    // The worker blocks in ShowMessageBox until the box has been shown and answered on the window
    // thread.
    std::thread worker([&] { answer = ShowMessageBox(MSGBOX_QUESTION, "t", "a|^b"); });
    // QTRY_VERIFY spins this thread's event loop, which is what lets the worker's request be
    // served at all.
    QTRY_VERIFY(answer != 0);
    worker.join();
    QCOMPARE(answer, MSGBOX_RESULT_CONFIRM);
    QVERIFY(shownOn == std::this_thread::get_id());
  }

  void cancellingThePickerKeepsTheInstallFolder() {
    QString title;
    WhenModalOpens([&title](QWidget* modal) {
      title = modal->windowTitle();
      // The reject is queued so that it arrives while the dialog's own modal loop is running.
      QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
    });
    std::string folder = "C:\\Games\\Veliro";
    CSettingAction::GetInstance()->ChooseFolder(&folder);
    QCOMPARE(title, Text(158));
    QCOMPARE(QString::fromStdString(folder), QString("C:\\Games\\Veliro"));
  }

  void pickerStartsAtItsRootAndReturnsALauncherPath() {
    // With no start folder given, the picker opens at the user's home folder.
    CFolderDialog home(nullptr, Text(158), {}, 7);
    QCOMPARE(home.StartFolder(), QDir::homePath());
    const std::filesystem::path games = w_->Prefix() / "drive_c" / "Games";
    std::filesystem::create_directories(games);
    CFolderDialog picker(nullptr, Text(158), "C:\\Games", 7);
    // canonicalPath resolves links on both sides, so the comparison holds even when the temporary
    // directory's path runs through a link.
    QCOMPARE(QDir(picker.StartFolder()).canonicalPath(), QDir(QString::fromStdString(games.string())).canonicalPath());
    WhenModalOpens([](QWidget* modal) { QMetaObject::invokeMethod(modal, "accept", Qt::QueuedConnection); });
    QCOMPARE(picker.DoModal(), CFolderDialog::kChosen);
    // The chosen host folder comes back as the Windows path it maps to.
    QCOMPARE(QString::fromStdString(picker.GetFolderPath()), QString("C:\\Games"));
  }

  void everyTextHasItsGlyphsInTheLabelFont() {
    // "돋움" resolves to a Korean font of this host: no text of the table shows missing-glyph boxes.
    const QFontMetrics metrics(LauncherFont(Text(159), 11, 0));
    QVERIFY2(QFontInfo(LauncherFont(Text(159), 11, 0)).family().contains("Nanum"),
             qPrintable(QFontInfo(LauncherFont(Text(159), 11, 0)).family()));
    for (int id = 140; id <= 277; ++id) {
      for (const char32_t c : Text(id).toUcs4()) {
        // Characters below 0x20 are skipped, since line breaks and other control characters have
        // no glyphs.
        if (c < 0x20) continue;
        QVERIFY2(metrics.inFontUcs4(c), qPrintable(QString("text %1, U+%2").arg(id).arg(unsigned(c), 4, 16)));
      }
    }
  }

  void buttonsAreClickableOnlyInsideTheirMask() {
    CSkinButtonEx button(nullptr);
    button.SetSkin(192, 198, 200, 199, 0, 201);
    // The button takes its size from the first image it is given: 157 x 45.
    QCOMPARE(button.size(), QSize(157, 45));
    QVERIFY(!button.mask().contains(QPoint(0, 0)));       // white corner: outside
    QVERIFY(button.mask().contains(QPoint(78, 22)));
    CSkinButtonEx unmasked(nullptr);
    unmasked.SetSkin(192, 0, 0, 0, 0, 999);                // a mask that does not load
    // An empty mask means no shaping, so the whole button rectangle takes clicks.
    QVERIFY(unmasked.mask().isEmpty());
  }

  void progressBarSlicesFollowThePosition() {
    QWidget parent;
    QWidget host(&parent);
    host.setGeometry(0, 0, 533, 12);
    CSkinProgress bar(&host, 100, 208);
    // w is 99 / 9 = 11, so the bar ends at 11 at position 0 and at 534 - 11 = 523 at 100; at 50 it
    // ends at 50 * 512 / 100 + 11 = 267.
    const int w = 99 / 9;
    const int c = 533 + 1 - w;
    QCOMPARE(bar.BarEnd(), w);
    bar.SetPos(100);
    QCOMPARE(bar.BarEnd(), c);
    bar.SetPos(250);   // clamped to the range
    QCOMPARE(bar.Pos(), 100);
    bar.SetPos(50);
    QCOMPARE(bar.BarEnd(), 50 * (534 - 2 * w) / 100 + w);
  }

  void messageLoopServesSendersTimersAndEnds() {
    auto loop = std::make_shared<QtMessageLoop>();
    std::thread::id handledOn;
    host::WindowHandle window(loop, [&](host::HWND, UINT message, host::WPARAM, host::LPARAM) -> host::LRESULT {
      handledOn = std::this_thread::get_id();
      return message == host::WM_USER + 1 ? 42 : 0;
    });
    host::LRESULT answer = 0;
    // SendMessage blocks the sender thread until this thread's event loop runs the handler.
    std::thread sender([&] { answer = host::SendMessage(window.get(), host::WM_USER + 1, 0, 0); });
    QTRY_COMPARE(answer, host::LRESULT(42));   // served by this thread's event loop
    sender.join();
    QVERIFY(handledOn == std::this_thread::get_id());

    int ticks = 0;
    // The timer fires every 10 ms, and the third tick ends the modal loop with 7, which is what
    // Run returns.
    const auto token = loop->StartTimer(10, [&] {
      if (++ticks == 3) loop->EndModalLoop(7);
    });
    QCOMPARE(loop->Run(), 7);
    QVERIFY(!loop->StopTimer(token));   // the end stopped it
    QCOMPARE(ticks, 3);
    // Ended: new tasks are refused, a sender is answered at once instead of waiting.
    QVERIFY(loop->HasEnded());
    QVERIFY(!loop->Post([] {}));
    host::LRESULT late = -1;
    std::thread([&] { late = host::SendMessage(window.get(), host::WM_USER + 1, 0, 0); }).join();
    QCOMPARE(late, host::LRESULT(0));

    auto early = std::make_shared<QtMessageLoop>();
    // An end requested before Run makes Run return that value at once instead of waiting.
    early->EndModalLoop(3);   // a window that gives up while it is set up
    QCOMPARE(early->Run(), 3);
  }

 private:
  // Built once, in the order a first install goes through the states; each row's fields follow
  // StateRow's order.
  static const std::array<StateRow, 6>& Rows() {
    static const std::array<StateRow, 6> rows{{
        {"not installed", ACT_SETTING, Text(273), true, Text(268), true, false, false, false, true, Text(167)},
        {"download", ACT_DOWNLOAD, Text(273), false, Text(268), false, true, false, true, false, Text(167)},
        {"install", ACT_INSTALL, Text(270), false, Text(268), false, true, true, true, false, Text(168)},
        {"patch", ACT_PATCH, Text(266), false, Text(276), false, true, true, true, false, Text(171)},
        {"file check", ACT_FILECHECK, Text(274), false, Text(275), false, true, true, true, false, Text(173)},
        {"ready", ACT_RUN, Text(265), true, Text(269), false, false, false, false, true, Text(167)},
    }};
    return rows;
  }

  // Recreated by init and released by cleanup around every test.
  std::unique_ptr<WindowUnderTest> w_;
};

}  // namespace veliro::ui::test

// QTEST_MAIN creates the application object and runs every test slot. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(veliro::ui::test::WindowBehaviourTest)
#include "window_behaviour_test.moc"
