#pragma once
// The Qt face of the main window: runs the window on Qt's event loop, shows what the window's
// logic decides, shows the launcher's message boxes and its folder picker. Boxes asked for on
// another thread are shown on the window thread while the asking thread waits.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/dialog_face.h"
#include "base/face.h"
#include "ui/launcher_window.h"
#include "ui/qt_message_loop.h"

namespace veliro::ui {

class QtFace final : public DialogFace, public UserFace {
 public:
  struct Options {
    bool withPage = true;   // false: the page stays empty (tests of the window's behaviour)
  };

  // Call on the thread that runs the QApplication: it owns the loop and the window.
  explicit QtFace(Options options);
  ~QtFace() override;

  std::shared_ptr<host::MessageLoop> Loop() override { return m_loop; }
  void Attach(CZPNLauncherDlg* dialog) override;
  void Refresh(const DialogControls& controls) override;
  void Navigate(const std::string& url) override;
  void ReloadPage() override;
  bool ApplySkin(int bitmap) override;
  int RunModalLoop() override;

  int ShowMessageBox(int kind, std::string_view title, std::string_view text) override;
  // The folder picker with `title`, owned by the main window; the chosen folder, or nothing when
  // cancelled. The flags are kept for the caller: the picker always browses file-system folders.
  std::optional<std::string> BrowseForFolder(host::HWND owner, std::string_view title,
                                             UINT flags) override;

  LauncherWindow& Window() { return *m_window; }

 private:
  int ShowOnOwner(int kind, const std::string& title, const std::string& text);
  void OnPageDownloadComplete();

  std::shared_ptr<QtMessageLoop> m_loop;
  std::unique_ptr<LauncherWindow> m_window;
  CZPNLauncherDlg* m_dialog = nullptr;
};

}  // namespace veliro::ui
