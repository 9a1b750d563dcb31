// The window's shape and looks on a real X server: the suite starts its own Xvfb (with -noreset
// and a coloured desktop), shows the window in every state and each message-box layout, saves a
// screenshot of the whole screen for each into <build>/ui-screenshots, and checks that the
// key-coloured corners show the desktop through.

#include <QFile>
#include <QPainter>
#include <QScreen>
#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/window_message_ids.h"
#include "support/captured_log.h"
#include "ui/skin_images.h"
#include "ui/web_page.h"
#include "window_fixture.h"

// posix_spawnp needs the process environment passed explicitly; handing it environ lets Xvfb
// inherit PATH and the rest unchanged.
extern char** environ;

namespace veliro::ui::test {
namespace {

// Exact colour that xsetroot paints on the root window; the corner and hole checks compare pixels
// to it for equality, which a 24-bit screen keeps exact.
const QColor kDesktop(59, 110, 165);

// A display of our own for the life of the suite.
class XvfbServer {
 public:
  // Xvfb picks a free display number and writes it to the pipe's write end given by -displayfd; on
  // any failure display_ stays empty and Running() reports false.
  XvfbServer() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp",
                          "-screen", "0", "1100x700x24", nullptr};
    // pid_ is reset to 0 on spawn failure, so the read is skipped and the destructor sends no
    // signal.
    if (::posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = 0;
    ::close(fds[1]);
    // The parent closes its write end first, so read returns 0 rather than blocking if Xvfb exits
    // without writing; one byte is kept back so atoi always sees a terminating zero.
    char number[16] = {};
    const ssize_t got = pid_ != 0 ? ::read(fds[0], number, sizeof number - 1) : -1;
    ::close(fds[0]);
    if (got <= 0) return;
    // atoi stops at the newline after the number, e.g. "1\n" gives ":1"; DISPLAY is set here,
    // before main creates QApplication, so xcb connects to this server.
    display_ = ":" + std::to_string(std::atoi(number));
    ::setenv("DISPLAY", display_.c_str(), 1);
    const std::string colour = kDesktop.name().toStdString();
    std::system(("xsetroot -solid '" + colour + "'").c_str());
  }
  // Stops and reaps Xvfb; main declares the server first, so this runs after QApplication has been
  // destroyed.
  ~XvfbServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool Running() const { return !display_.empty(); }

 private:
  pid_t pid_ = 0;
  std::string display_;
};

// Window id 0 grabs the root window, so the desktop around the window is in the image too.
QImage Screen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

// Exact match only: an antialiased edge pixel blended with the desktop does not count as desktop.
bool IsDesktop(const QImage& screen, QPoint at) { return screen.pixelColor(at) == kDesktop; }

// Writes a fixed news page into the screenshot folder and returns its file URL, which is returned
// even when the write fails.
QString SavePage() {
  const QString path = ScreenshotFolder() + QStringLiteral("/news.html");
  QFile page(path);
  if (page.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    page.write(R"(<!doctype html><html><head><meta charset="utf-8"><style>
body{margin:0;height:408px;overflow:hidden;font-family:'NanumGothic',sans-serif;color:#dfe6ef;
background:linear-gradient(180deg,#1b2433 0%,#2c3a52 55%,#4a3b45 100%)}
.hero{position:absolute;left:36px;top:48px;width:480px}
h1{font-family:'DejaVu Serif',serif;font-size:34px;margin:0 0 10px;color:#f2d9a2;
text-shadow:0 2px 0 #000,0 0 18px rgba(255,160,60,.35);letter-spacing:2px}
p{font-size:14px;line-height:1.6;color:#b9c6d8}
.news{position:absolute;right:32px;top:40px;width:300px;background:rgba(10,14,20,.6);
border:1px solid #56657c;border-radius:6px;padding:14px 18px}
.news h2{font-size:15px;color:#f0b070;margin:0 0 8px}.news li{font-size:13px;margin:6px 0;color:#cdd6e2}
</style></head><body><div class="hero"><h1>새로운 모험의 시작</h1>
<p>벨리로의 세계에 오신 것을 환영합니다. 달빛 요새에서 새로운 시즌이 시작됩니다.</p></div>
<div class="news"><h2>공지사항</h2><ul><li>정기 점검 안내 (목요일 오전 6시)</li>
<li>겨울 이벤트: 서리 용의 귀환</li><li>신규 지역 「잿빛 협곡」 오픈</li></ul></div></body></html>)");
  }
  return QUrl::fromLocalFile(path).toString();
}

}  // namespace

class WindowLookTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row's steps are UIChange actions applied in order; the row tag also chooses which
  // progress message is delivered.
  void everyStateIsShapedAndSaved_data() {
    QTest::addColumn<QList<int>>("steps");
    QTest::newRow("1-noinstall") << QList<int>{ACT_SETTING};
    QTest::newRow("2-download") << QList<int>{ACT_SETTING, ACT_DOWNLOAD};
    QTest::newRow("3-install") << QList<int>{ACT_SETTING, ACT_DOWNLOAD, ACT_INSTALL};
    QTest::newRow("4-patch") << QList<int>{ACT_PATCH};
    QTest::newRow("5-filecheck") << QList<int>{ACT_FILECHECK};
    QTest::newRow("6-ready") << QList<int>{ACT_PATCH, ACT_RUN};
  }
  void everyStateIsShapedAndSaved() {
    QFETCH(QList<int>, steps);
    const bool withPage = qEnvironmentVariableIsEmpty("VELIRO_NO_PAGE");
    WindowUnderTest w(withPage, SavePage().toStdString());
    w.Dialog().SetPathText("C:\\Program Files\\Zantor\\Veliro");
    w.Skin();
    for (const int step : steps) w.Dialog().UIChange(step);
    // The window shows only once the page has loaded (or failed), which can take long on a cold
    // web engine.
    QTRY_VERIFY_WITH_TIMEOUT(w.Window().isVisible(), 60000);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    // Some progress, so the bars and percentages show what they look like mid-way.
    const UINT message = name.contains("download")  ? WM_DOWNLOAD_STATUS
                         : name.contains("install") && !name.contains("noinstall") ? WM_INSTALL_STATUS
                         : name.contains("patch")   ? WM_PATCH_STATUS
                         : name.contains("filecheck") ? WM_FILECHECK_STATUS : 0;
    // The tag "1-noinstall" also contains "install", hence the exclusion above; "6-ready" maps to
    // 0 and gets no progress at all.
    if (message != 0) {
      // Stage 30, step 37 of 100 and 62 of 100 overall, so both bars sit visibly part-way.
      auto handler = Progress(30, 37, 100, 62, 100);
      w.Deliver(message, *handler);
    }
    if (withPage) QTest::qWait(1500);   // the page paints after it has loaded
    QTest::qWait(200);
    const QImage screen = Screen();
    QVERIFY(screen.save(ScreenshotFolder() + "/window-" + name + ".png"));

    const QRect frame = w.Window().geometry();
    // The rounded corners show the desktop; just inside them the window is painted.
    QVERIFY(IsDesktop(screen, frame.topLeft()));
    // bottomRight() is the window's last pixel, left+width-1 and top+height-1, so it lies in the
    // rounded corner.
    QVERIFY(IsDesktop(screen, frame.bottomRight()));
    // 12 px in from the corner is past the rounding; (436, 2) is a point on the top edge that must
    // be painted.
    QVERIFY(!IsDesktop(screen, frame.topLeft() + QPoint(12, 12)));
    QVERIFY(!IsDesktop(screen, frame.topLeft() + QPoint(436, 2)));
    // Nothing else of the desktop shows inside the window.
    int holes = 0;
    // Samples a 7-pixel grid, keeping 12 px off every edge so the rounded corners are not counted
    // as holes.
    for (int y = frame.top() + 12; y < frame.bottom() - 12; y += 7) {
      for (int x = frame.left() + 12; x < frame.right() - 12; x += 7) holes += IsDesktop(screen, {x, y}) ? 1 : 0;
    }
    QCOMPARE(holes, 0);
  }

  void thePageReportsItsEventsAndAFailedNavigationStillShowsTheWindow() {
    if (!qEnvironmentVariableIsEmpty("VELIRO_NO_PAGE")) QSKIP("the page is turned off");
    struct Case {
      const char* name;
      std::string url;
      const char* logged;
    };
    const Case cases[] = {
        {"loads", SavePage().toStdString(), "DocumentComplete is Explorer."},
        // Nothing listens on port 9 of the loopback: the navigation fails.
        {"fails", "http://127.0.0.1:9/launcher/index.html", "NavigateError is Explorer."},
    };
    // A fresh log and window for each case, so the counts below start from zero.
    for (const Case& c : cases) {
      veliro::test::CapturedLog log;
      WindowUnderTest w(true, c.url);
      w.Skin();
      QTRY_VERIFY_WITH_TIMEOUT(w.Window().isVisible(), 60000);
      QVERIFY2(log.Contains("DownloadComplete is Explorer."), c.name);
      QVERIFY2(log.Contains(c.logged), c.name);
      QVERIFY2(log.Contains("NavigateComplete is Explorer."), c.name);
      // Even after a failed navigation the page reports the URL it was asked for.
      QCOMPARE(w.Window().Page().LocationUrl(), c.url);
      // Each state change reloads the page; the window stays as it is.
      QVERIFY(w.Dialog().UIChange(ACT_PATCH));
      QTRY_VERIFY_WITH_TIMEOUT(log.Count("DownloadComplete is Explorer.") >= 2, 60000);
      QVERIFY(w.Window().isVisible());
    }
  }

  // type is passed to CMsgBox as its box type, textId picks the body text; row 180 also switches
  // the title text.
  void everyBoxLayoutIsShapedAndSaved_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("textId");
    QTest::newRow("one-band") << 20 << 151;
    QTest::newRow("two-bands") << 10 << 152;
    QTest::newRow("three-bands") << 20 << 148;
    QTest::newRow("four-bands") << 20 << 145;
    QTest::newRow("error-text") << 20 << 180;
  }
  void everyBoxLayoutIsShapedAndSaved() {
    QFETCH(int, type);
    QFETCH(int, textId);
    CMsgBox box(nullptr, type, Text(textId == 180 ? 157 : 141), Text(textId));
    // Placed so that the 20-pixel margin cropped around it stays on screen.
    box.move(200, 150);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::qWait(150);
    const QImage screen = Screen();
    const QRect frame = box.geometry();
    // The crop reaches 20 px past the box so its corners are saved against the desktop.
    QVERIFY(screen.copy(frame.adjusted(-20, -20, 20, 20))
                .save(ScreenshotFolder() + "/box-" + QString::fromLatin1(QTest::currentDataTag()) + ".png"));
    QVERIFY(IsDesktop(screen, frame.topLeft()));
    QVERIFY(!IsDesktop(screen, frame.center()));
  }
};

}  // namespace veliro::ui::test

// Order matters: Xvfb and DISPLAY first, then the xcb platform and web-engine setup, which must
// precede QApplication, then fonts.
int main(int argc, char** argv) {
  veliro::ui::test::XvfbServer server;
  if (!server.Running()) {
    std::fprintf(stderr, "window_look_tests: Xvfb did not start\n");
    return 1;
  }
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  veliro::ui::PrepareWebEngine();
  QApplication application(argc, argv);
  veliro::ui::InstallFontFallbacks();
  veliro::ui::test::WindowLookTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "window_look_test.moc"
