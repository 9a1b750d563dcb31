#pragma once
// The page in the upper part of the window, on Qt WebEngine: navigate, reload, and the four
// notifications the window listens to. New-window requests go to the user's browser. Where
// WebEngine is not built in or cannot start, the control stays an empty panel and says why.

#include <QWidget>
#include <functional>
#include <string>

namespace veliro::ui {

// Call before the QApplication exists: WebEngine's process settings must be fixed by then.
// Running as root, Chromium's sandbox cannot start; it is switched off then, and only then.
void PrepareWebEngine();

// Empty when WebEngine can show pages here; otherwise why it cannot.
std::string WebEngineUnavailableReason();

class CExplorer1 final : public QWidget {
  Q_OBJECT

 public:
  struct Events {
    std::function<void()> navigateComplete;
    std::function<void()> documentComplete;
    std::function<void()> navigateError;
    std::function<void()> downloadComplete;
  };

  // `withPage` false keeps the control empty (tests of the window's behaviour).
  CExplorer1(QWidget* parent, bool withPage, Events events);

  void Navigate2(const std::string& url);
  void Refresh();
  bool HasPage() const noexcept { return m_view != nullptr; }
  const std::string& LocationUrl() const noexcept { return m_url; }

 private:
  Events m_events;
  QWidget* m_view = nullptr;
  std::string m_url;
};

}  // namespace veliro::ui
