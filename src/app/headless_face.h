#pragma once
// The console face of the main window (--headless): prints each state change, the progress rows
// with their percentages and remaining time (one updating line on a terminal, plain lines
// otherwise) and every message box, answers the boxes and presses the buttons the host options
// name.

#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/dialog_face.h"
#include "app/host_options.h"
#include "base/face.h"
#include "base/message_box.h"
#include "platform/headless_message_loop.h"
#include "platform/window_messages.h"

namespace veliro {

class HeadlessFace final : public DialogFace, public UserFace {
 public:
  // Call on the thread that will run the window: it owns the loop.
  HeadlessFace(const HostOptions& options, std::FILE* out);

  std::shared_ptr<host::MessageLoop> Loop() override { return m_loop; }
  void Attach(CZPNLauncherDlg* dialog) override;
  void Refresh(const DialogControls& controls) override;
  void Navigate(const std::string& url) override;
  void ReloadPage() override {}
  bool ApplySkin(int /*bitmap*/) override { return false; }
  int RunModalLoop() override;
  void Tell(const std::string& text) override { PrintLine(text); }

  // Prints the box on the window's thread and answers it: information boxes are confirmed,
  // questions take the next answer of the options (confirmed when none is left). A caller on
  // another thread waits; once the window's loop has ended, boxes answer MSGBOX_RESULT_OTHER.
  int ShowMessageBox(int kind, std::string_view title, std::string_view text) override;

  // The folder the "Folder" command picks: the install folder of the options, if any.
  std::optional<std::string> BrowseForFolder(host::HWND /*owner*/, std::string_view /*title*/,
                                             UINT /*flags*/) override {
    return m_installDir;
  }

 private:
  int AnswerBox(int kind, std::string_view title, std::string_view text);
  void PrintLine(const std::string& line);
  void PrintProgress(const DialogControls& controls);
  void EndProgressLine();
  void SchedulePresses();
  void PressNext();

  std::shared_ptr<host::HeadlessMessageLoop> m_loop;
  std::FILE* m_out;
  const bool m_terminal;
  std::mutex m_outputLock;   // boxes may be shown from the worker thread
  bool m_progressLineOpen = false;

  CZPNLauncherDlg* m_dialog = nullptr;
  std::optional<DLG_ACTION> m_shownState;
  std::string m_shownProgress;
  std::string m_shownPath;

  std::vector<std::string> m_answers;
  std::size_t m_nextAnswer = 0;
  std::optional<std::string> m_installDir;
  std::vector<std::string> m_presses;
  std::size_t m_nextPress = 0;
  bool m_pressScheduled = false;
};

// "|^" is the box's own line separator; on a console it is a line break.
std::string ConsoleBoxText(std::string_view text);

}  // namespace veliro
