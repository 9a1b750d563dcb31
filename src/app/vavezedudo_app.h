#pragma once
// The application object: prepares the process (locale, named mutex, log), reads the launcher
// channel and the launch parameters, and runs the main window modally.

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/host_options.h"
#include "base/log.h"
#include "platform/named_mutex.h"
#include "platform/window_messages.h"

namespace veliro {

// The launcher's log beside the program; the crash report sends a copy of it.
inline constexpr std::string_view kLauncherLogFileName = "VeliroOnlineLauncher.log";

class DialogFace;

class CVAVezedudoApp {
 public:
  // The process-wide application object.
  static CVAVezedudoApp& Instance();

  CVAVezedudoApp(const CVAVezedudoApp&) = delete;
  CVAVezedudoApp& operator=(const CVAVezedudoApp&) = delete;

  // What the host program hands over before InitInstance: its options, the launcher's argument
  // part (the command line after the program name) and the face that shows the window.
  void Prepare(HostOptions options, std::string argumentPart, std::shared_ptr<DialogFace> face);

  // FALSE ends the process at once (after ExitInstance); TRUE once the main window has closed.
  BOOL InitInstance();
  int ExitInstance();

  // Copies of the three launch parameter fields.
  std::string GetGameCode() const { return m_strGameCode; }
  std::string GetConfigURL() const { return m_strConfigURL; }
  std::string GetLaunchArgs() const { return m_strLaunchArgs; }
  // The process command line's argument part, as the portal passed it.
  const std::string& CommandLine() const noexcept { return m_strCommandLine; }
  const HostOptions& Options() const noexcept { return m_options; }

  // The main window while it runs; kNoWindow before and after. Read by the worker thread.
  host::HWND MainWindow() const noexcept { return m_hMainWnd.load(); }
  void SetMainWindow(host::HWND window) noexcept { m_hMainWnd.store(window); }

  // 0 when the run succeeded, 1 when it failed or never started.
  int ExitStatus() const noexcept { return m_nExitStatus; }

  // For tests: the three fields as the parse would have set them.
  void SetLaunchParameters(std::string launchArgs, std::string gameCode, std::string configUrl);

 private:
  CVAVezedudoApp() = default;

  int RunMainWindow(bool initDialog);
  void OpenPortal();

  std::optional<host::NamedMutex> m_hMutex;
  std::unique_ptr<LogFile> m_pLogFile;
  std::string m_strLaunchArgs;
  std::string m_strGameCode;
  std::string m_strConfigURL;
  std::string m_strCommandLine;
  HostOptions m_options;
  std::shared_ptr<DialogFace> m_pFace;
  std::atomic<host::HWND> m_hMainWnd{host::kNoWindow};
  int m_nExitStatus = 1;
};

}  // namespace veliro
