/*
 * Connects the launcher's dialog logic to Qt. The constructor builds the LauncherWindow with page
 * events that log, and with commands that forward to the attached CZPNLauncherDlg or are dropped
 * while none is attached. Refresh and page completions push the logic's DialogControls to the
 * window, and RunModalLoop hides the window once the QtMessageLoop returns. Message boxes run on
 * the loop's owner thread; another thread posts the request there and blocks on a future that
 * BoxAnswer is sure to fill.
 */
#include "ui/qt_face.h"

#include <future>

#include "app/launcher_dialog.h"
#include "base/log.h"
#include "base/message_box.h"
#include "ui/folder_dialog.h"
#include "ui/msg_box.h"

namespace veliro::ui {
namespace {

// An answer that is always given: a box task destroyed unrun (its loop has ended) answers
// "closed in another way" instead of leaving the asking thread waiting.
class BoxAnswer {
 public:
  // Call this once: asking a std::promise for its future a second time throws std::future_error.
  std::future<int> Future() { return m_promise.get_future(); }
  // Only the first result is stored, since set_value twice would throw; later calls, the
  // destructor's included, change nothing.
  void Give(int result) {
    if (!m_given) m_promise.set_value(result);
    m_given = true;
  }
  ~BoxAnswer() { Give(MSGBOX_RESULT_OTHER); }

 private:
  std::promise<int> m_promise;
  bool m_given = false;
};

}  // namespace

// The loop is created here, so the constructing thread becomes its owner.
QtFace::QtFace(Options options) : m_loop(std::make_shared<QtMessageLoop>()) {
  CExplorer1::Events events;
  events.navigateComplete = [] {
    WRITE_LOG("CZPNLauncherDlg::NavigateComplete2NewExplorer", "NavigateComplete is Explorer.");
  };
  events.documentComplete = [] {
    WRITE_LOG("CZPNLauncherDlg::DocumentCompleteNewExplorer", "DocumentComplete is Explorer.");
  };
  events.navigateError = [] {
    // The control shows its own error page; the launcher carries on.
    WRITE_LOG("CZPNLauncherDlg::NavigateErrorNewExplorer", "NavigateError is Explorer.");
  };
  events.downloadComplete = [this] { OnPageDownloadComplete(); };

  LauncherWindow::Commands commands;
  // Every command checks m_dialog, so clicks before Attach or after Attach(nullptr) do nothing.
  commands.close = [this] { if (m_dialog != nullptr) m_dialog->OnCloseButton(); };
  commands.second = [this] { if (m_dialog != nullptr) m_dialog->OnSecondButton(); };
  commands.main = [this] { if (m_dialog != nullptr) m_dialog->OnMainButton(); };
  commands.folder = [this] { if (m_dialog != nullptr) m_dialog->OnFolderButton(); };
  commands.favourite = [this](bool on) { if (m_dialog != nullptr) m_dialog->SetFavoriteChecked(on); };
  m_window = std::make_unique<LauncherWindow>(options.withPage, std::move(events), std::move(commands));
}

QtFace::~QtFace() = default;

void QtFace::Attach(CZPNLauncherDlg* dialog) {
  m_dialog = dialog;
  // Detaching hides the window, but attaching does not show it; Apply does that once the page has
  // been shown.
  if (dialog == nullptr) m_window->hide();
}

void QtFace::Refresh(const DialogControls& controls) {
  m_window->Apply(controls, m_dialog != nullptr && m_dialog->IsPageShown());
}

void QtFace::Navigate(const std::string& url) { m_window->Page().Navigate2(url); }

void QtFace::ReloadPage() { m_window->Page().Refresh(); }

bool QtFace::ApplySkin(int bitmap) {
  WRITE_LOG("CZPNLauncherDlg::CreateRgnFromFile", "CZPNLauncherDlg::CreateRgnFromFile Function is Start.");
  const bool applied = m_window->ApplySkin(bitmap);
  WRITE_LOG("CZPNLauncherDlg::CreateRgnFromFile", "CZPNLauncherDlg::CreateRgnFromFile Function is End.");
  return applied;
}

void QtFace::OnPageDownloadComplete() {
  WRITE_LOG("CZPNLauncherDlg::DownloadCompleteNewExplorer", "DownloadComplete is Explorer.");
  // A completion that arrives with no dialog attached is only logged.
  if (m_dialog == nullptr) return;
  m_dialog->OnDownloadComplete();
  // Later completions (after each reload) show the window again; that changes nothing while it
  // is visible.
  m_window->Apply(m_dialog->Controls(), true);
}

int QtFace::RunModalLoop() {
  const int result = m_loop->Run();
  // The window is hidden however Run ended, including its immediate -1 on a wrong thread or after
  // the end.
  m_window->hide();
  return result;
}

int QtFace::ShowMessageBox(int kind, std::string_view title, std::string_view text) {
  std::string ownTitle(title);
  std::string ownText(text);
  // On the owner thread the box runs directly, because posting and then waiting would block the
  // very thread that must run the task.
  if (m_loop->IsOwnerThread()) return ShowOnOwner(kind, ownTitle, ownText);
  auto answer = std::make_shared<BoxAnswer>();
  std::future<int> result = answer->Future();
  const bool posted = m_loop->Post([this, answer, kind, ownTitle, ownText] {
    answer->Give(ShowOnOwner(kind, ownTitle, ownText));
  });
  answer.reset();   // the task holds the only reference now
  // A refused task is destroyed inside Post, and its BoxAnswer answers OTHER; returning here
  // simply skips the wait.
  if (!posted) return MSGBOX_RESULT_OTHER;
  return result.get();
}

int QtFace::ShowOnOwner(int kind, const std::string& title, const std::string& text) {
  // The main window is the box's parent, so Run centres the box on it whenever the window is
  // visible.
  CMsgBox box(m_window.get(), kind, QString::fromStdString(title), QString::fromStdString(text));
  box.setObjectName(QStringLiteral("msgBox"));
  return box.Run();
}

std::optional<std::string> QtFace::BrowseForFolder(host::HWND /*owner*/, std::string_view title,
                                                   UINT flags) {
  // The title is read as UTF-8 with its explicit length, so it needs no terminator. The empty root
  // starts browsing at the user's home, and the owner handle is not used.
  CFolderDialog picker(m_window.get(), QString::fromUtf8(title.data(), static_cast<int>(title.size())),
                       {}, flags);
  if (picker.DoModal() != CFolderDialog::kChosen) return std::nullopt;
  // A chosen folder with no launcher path comes back as an engaged but empty string, not as
  // nullopt.
  return picker.GetFolderPath();
}

}  // namespace veliro::ui
