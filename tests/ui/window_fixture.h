#pragma once
// A launcher window on the Qt face, set up as the start-up leaves it, with helpers to answer the
// modal boxes it opens and to save what it looks like.

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/callback_handler.h"
#include "app/launcher_dialog.h"
#include "base/resource_manager.h"
#include "app/vavezedudo_app.h"
#include "base/launcher_folder.h"
#include "support/progress_record.h"
#include "support/temp_folder.h"
#include "base/face.h"
#include "ui/msg_box.h"
#include "ui/qt_face.h"

namespace veliro::ui::test {

inline QString Text(int id) { return QString::fromStdString(ResourceManager::Instance().LoadString(id)); }

// Where the suites write their pictures: <build>/ui-screenshots.
inline QString ScreenshotFolder() {
  const QByteArray build = qgetenv("VELIRO_TEST_BINARY_DIR");
  const QString folder = (build.isEmpty() ? QDir::currentPath() : QString::fromLocal8Bit(build)) +
                         QStringLiteral("/ui-screenshots");
  QDir().mkpath(folder);
  return folder;
}

// Answers the next modal box (or dialog) that opens within 10 s with `act`, from inside its modal
// loop.
inline void WhenModalOpens(std::function<void(QWidget*)> act) {
  auto* poll = new QTimer(qApp);
  poll->setObjectName(QStringLiteral("modalAnswer"));
  poll->setInterval(20);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, act = std::move(act), tries = 500]() mutable {
    if (--tries == 0) {
      poll->stop();
      poll->deleteLater();
      return;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
      poll->stop();
      poll->deleteLater();
      act(modal);
    }
  });
  poll->start();
}

// Drops answers still waiting for a box that never opened (a failed test leaves them behind).
inline void ForgetModalAnswers() {
  for (QTimer* poll : qApp->findChildren<QTimer*>(QStringLiteral("modalAnswer"))) delete poll;
}

// A progress record naming a current item, as the install, patch and check jobs send them.
inline std::unique_ptr<CallBackHandler> Progress(int stage, std::uint64_t stepDone, std::uint64_t stepTotal,
                                                 std::uint64_t done, std::uint64_t total) {
  auto handler = veliro::test::ProgressRecord(stage, stepDone, stepTotal, done, total);
  handler->m_strItem = "Data\\Maps\\forest_03.pak";
  handler->m_strInstallItem = handler->m_strItem;
  return handler;
}

// The window as the configuration step leaves it: skinned, page opened, timer stopped so no
// step runs on its own.
class WindowUnderTest {
 public:
  explicit WindowUnderTest(bool withPage = false, std::string pageUrl = "about:blank")
      : face_(std::make_shared<QtFace>(QtFace::Options{withPage})), dialog_(*face_) {
    ResourceManager::Instance().ReleaseLanguageModule();
    CVAVezedudoApp::Instance().SetLaunchParameters("/i:x", "401107", "");
    SetLauncherFolder("C:\\Launcher");
    std::filesystem::create_directories(prefix_.driveC() / "Launcher");
    previousFace_ = SetUserFace(face_);
    dialog_.m_bInitDialog = true;
    dialog_.Create();
    dialog_.KillManagerTimer();
    dialog_.SetGameName("Veliro");
    dialog_.SetPageUrl(pageUrl);
  }
  ~WindowUnderTest() {
    SetUserFace(previousFace_);
    SetLauncherFolder("");
  }

  // SetSkinDialog, without the manager's timer it arms.
  void Skin() {
    dialog_.SetSkinDialog(159);
    dialog_.KillManagerTimer();
  }
  void Deliver(UINT message, CallBackHandler& handler) {
    dialog_.WindowProc(message, reinterpret_cast<host::WPARAM>(&handler), 0);
  }

  QtFace& Face() { return *face_; }
  LauncherWindow& Window() { return face_->Window(); }
  CZPNLauncherDlg& Dialog() { return dialog_; }
  const std::filesystem::path& Prefix() const { return prefix_.prefix(); }

 private:
  veliro::test::TempPrefix prefix_;
  std::shared_ptr<QtFace> face_;
  CZPNLauncherDlg dialog_;
  std::shared_ptr<UserFace> previousFace_;
};

}  // namespace veliro::ui::test
