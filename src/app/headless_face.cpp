#include "app/headless_face.h"

#include <unistd.h>

#include "app/launcher_dialog.h"
#include "base/replace_all.h"
#include "platform/text.h"

namespace veliro {

std::string ConsoleBoxText(std::string_view text) {
  std::string result(text);
  ReplaceAll(result, "|^", "\n");
  return result;
}

HeadlessFace::HeadlessFace(const HostOptions& options, std::FILE* out)
    : m_loop(std::make_shared<host::HeadlessMessageLoop>()),
      m_out(out),
      m_terminal(isatty(fileno(out)) != 0),
      m_answers(options.answers),
      m_installDir(options.installDir),
      m_presses(options.presses) {}

void HeadlessFace::Attach(CZPNLauncherDlg* dialog) {
  m_dialog = dialog;
  if (dialog == nullptr) {
    const std::lock_guard lock(m_outputLock);
    EndProgressLine();
  }
}

int HeadlessFace::RunModalLoop() {
  const int result = m_loop->Run();
  const std::lock_guard lock(m_outputLock);
  EndProgressLine();
  return result;
}

void HeadlessFace::EndProgressLine() {
  if (m_progressLineOpen) {
    std::fputc('\n', m_out);
    std::fflush(m_out);
    m_progressLineOpen = false;
  }
}

void HeadlessFace::PrintLine(const std::string& line) {
  const std::lock_guard lock(m_outputLock);
  EndProgressLine();
  std::fprintf(m_out, "%s\n", line.c_str());
  std::fflush(m_out);
}

void HeadlessFace::Navigate(const std::string& url) {
  PrintLine("Page: " + url);
  // There is no page to wait for: the window counts as shown once it is asked to open one.
  m_loop->Post([this] {
    if (m_dialog != nullptr) m_dialog->OnDownloadComplete();
  });
}

void HeadlessFace::Refresh(const DialogControls& controls) {
  if (m_shownState != controls.state && (controls.mainShown || controls.secondShown)) {
    m_shownState = controls.state;
    m_shownProgress.clear();
    PrintLine(std::string("State: ") + DlgActionName(controls.state) + " [" +
              controls.mainLook.caption + "]");
  }
  // While a job runs the path line names its current item, which the progress line carries.
  const bool working = controls.upper.shown || controls.lower.shown;
  if (!working && controls.pathText != m_shownPath && !controls.pathText.empty()) {
    m_shownPath = controls.pathText;
    PrintLine(controls.pathCaption + controls.pathText);
  }
  PrintProgress(controls);
  SchedulePresses();
}

void HeadlessFace::PrintProgress(const DialogControls& controls) {
  std::string line;
  for (const ProgressRow* row : {&controls.upper, &controls.lower}) {
    if (!row->shown) continue;
    if (!line.empty()) line += "  ";
    line += std::string(host::TrimWhitespace(row->caption)) + " " + row->percent;
  }
  if (line.empty()) return;
  if (controls.remainingShown) line += "  " + controls.remainingCaption + controls.remainingTime;
  if (controls.state != DLG_DOWNLOAD && !controls.pathText.empty()) line += "  " + controls.pathText;
  if (line == m_shownProgress) return;
  m_shownProgress = line;

  const std::lock_guard lock(m_outputLock);
  if (m_terminal) {
    // One line that updates in place: back to its start, clear it, write it anew.
    std::fprintf(m_out, "\r\x1b[2K%s", line.c_str());
    m_progressLineOpen = true;
  } else {
    std::fprintf(m_out, "Progress: %s\n", line.c_str());
  }
  std::fflush(m_out);
}

int HeadlessFace::ShowMessageBox(int kind, std::string_view title, std::string_view text) {
  return host::CallOnOwnerThread<int>(*m_loop, [&] { return AnswerBox(kind, title, text); })
      .value_or(MSGBOX_RESULT_OTHER);
}

int HeadlessFace::AnswerBox(int kind, std::string_view title, std::string_view text) {
  int answer = MSGBOX_RESULT_CONFIRM;
  if (kind == MSGBOX_QUESTION) {
    const std::lock_guard lock(m_outputLock);
    if (m_nextAnswer < m_answers.size()) {
      answer = host::EqualsIgnoreCase(m_answers[m_nextAnswer], "close") ? MSGBOX_RESULT_CLOSE
                                                                        : MSGBOX_RESULT_CONFIRM;
      ++m_nextAnswer;
    }
  }
  PrintLine("Message: " + std::string(title) + "\n" + ConsoleBoxText(text) + "\n-> " +
            (answer == MSGBOX_RESULT_CONFIRM ? "Confirm" : "Close"));
  return answer;
}

// Presses run from the loop, never from inside a refresh: a refresh happens in the middle of a
// step, and a button's command must not start before the step has finished.
void HeadlessFace::SchedulePresses() {
  if (m_pressScheduled || m_nextPress >= m_presses.size()) return;
  m_pressScheduled = true;
  m_loop->Post([this] {
    m_pressScheduled = false;
    PressNext();
  });
}

void HeadlessFace::PressNext() {
  if (m_dialog == nullptr || m_nextPress >= m_presses.size()) return;
  const std::string& button = m_presses[m_nextPress];
  const DialogControls& controls = m_dialog->Controls();
  const bool mainReady = controls.mainShown && controls.mainEnabled;
  if (host::EqualsIgnoreCase(button, "install")) {
    // A client that was installed already reaches "ready" without ever offering the install:
    // the same presses then serve a first run and every later one.
    if (controls.state == DLG_READY) {
      ++m_nextPress;
      PrintLine("Press: Install not needed, the client is installed");
      SchedulePresses();
      return;
    }
    if (controls.state != DLG_NOINSTALL || !mainReady) return;
    ++m_nextPress;
    PrintLine("Press: Install");
    if (m_installDir) m_dialog->OnFolderButton();
    m_dialog->OnMainButton();
  } else if (host::EqualsIgnoreCase(button, "start")) {
    if (controls.state != DLG_READY || !mainReady) return;
    ++m_nextPress;
    PrintLine("Press: Start");
    m_dialog->OnMainButton();
  } else if (host::EqualsIgnoreCase(button, "close")) {
    ++m_nextPress;
    PrintLine("Press: Close");
    m_dialog->OnCloseButton();
  } else if (host::EqualsIgnoreCase(button, "cancel")) {
    ++m_nextPress;
    PrintLine("Press: Cancel");
    m_dialog->OnSecondButton();
  } else {
    ++m_nextPress;
    PrintLine("Press: unknown button \"" + button + "\" skipped");
  }
  SchedulePresses();
}

}  // namespace veliro
