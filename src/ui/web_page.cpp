/*
 * Embeds the launcher's page. CExplorer1 hosts a QWebEngineView when WebEngine is built in and
 * usable, and forwards the page's URL changes and load results to the Events callbacks the window
 * supplies. PrepareWebEngine must run before the application object exists. In the constructor,
 * WebEngineUnavailableReason decides whether a view is made at all; without a view, Navigate2
 * still reports a finished download.
 */
#include "ui/web_page.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QVBoxLayout>
#include <unistd.h>

#include "base/log.h"
#include "platform/shell.h"

#if VELIRO_HAVE_WEBENGINE
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineView>
#endif

namespace veliro::ui {

void PrepareWebEngine() {
  // A value the user has already set for the variable is left alone.
  if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
  // Qt WebEngine needs shared OpenGL contexts, and this attribute only takes effect before
  // QCoreApplication is constructed.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

std::string WebEngineUnavailableReason() {
#if VELIRO_HAVE_WEBENGINE
  if (qEnvironmentVariableIsSet("VELIRO_NO_PAGE")) return "the page is turned off (VELIRO_NO_PAGE)";
  // The helper's path comes from the variable when it is set, otherwise from Qt's
  // library-executables folder.
  const QString process = qEnvironmentVariableIsSet("QTWEBENGINEPROCESS_PATH")
                              ? qEnvironmentVariable("QTWEBENGINEPROCESS_PATH")
                              : QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) +
                                    QStringLiteral("/QtWebEngineProcess");
  if (!QFileInfo(process).isExecutable()) {
    return "the WebEngine helper " + process.toStdString() + " is missing";
  }
  return {};
#else
  return "this build has no Qt WebEngine";
#endif
}

CExplorer1::CExplorer1(QWidget* parent, bool withPage, Events events)
    : QWidget(parent), m_events(std::move(events)) {
  setObjectName(QStringLiteral("explorer1004"));
  // With no page, m_view stays null, so HasPage reports false and Navigate2 and Refresh take their
  // empty paths.
  if (!withPage) return;
  const std::string reason = WebEngineUnavailableReason();
  if (!reason.empty()) {
    WRITE_LOG("CExplorer1::CExplorer1", "The page is not shown: %s.",
             reason.c_str());
    return;
  }
#if VELIRO_HAVE_WEBENGINE
  auto* view = new QWebEngineView(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view);
  m_view = view;
  // Each connection uses this as its context, so it ends when the control is destroyed.
  QWebEnginePage* page = view->page();
  page->setBackgroundColor(QColor(20, 24, 30));
  connect(page, &QWebEnginePage::urlChanged, this, [this] {
    if (m_events.navigateComplete) m_events.navigateComplete();
  });
  // A failed load reports navigateError instead of documentComplete; downloadComplete follows in
  // both cases.
  connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
    // The control reports a finished download whether the page loaded or failed.
    if (ok) {
      if (m_events.documentComplete) m_events.documentComplete();
    } else if (m_events.navigateError) {
      m_events.navigateError();
    }
    if (m_events.downloadComplete) m_events.downloadComplete();
  });
  // The request is not taken into a view, so no second window opens inside the launcher.
  connect(page, &QWebEnginePage::newWindowRequested, this, [](QWebEngineNewWindowRequest& request) {
    // Pages that open windows mean the user's browser; the launcher has no second window.
    host::ShellOpen(request.requestedUrl().toString().toStdString());
  });
#endif
}

// The URL is stored first, so LocationUrl answers even without a page. Without a view the
// completion is queued, so it fires from the event loop after Navigate2 returns, never while the
// caller is still inside it.
void CExplorer1::Navigate2(const std::string& url) {
  m_url = url;
#if VELIRO_HAVE_WEBENGINE
  if (auto* view = qobject_cast<QWebEngineView*>(m_view)) {
    view->setUrl(QUrl(QString::fromStdString(url)));
    return;
  }
#endif
  // Without a page there is nothing to wait for: the download counts as complete at once.
  QMetaObject::invokeMethod(this, [this] {
    if (m_events.downloadComplete) m_events.downloadComplete();
  }, Qt::QueuedConnection);
}

void CExplorer1::Refresh() {
#if VELIRO_HAVE_WEBENGINE
  // Without a view there is nothing to reload.
  if (auto* view = qobject_cast<QWebEngineView*>(m_view)) view->reload();
#endif
}

}  // namespace veliro::ui
