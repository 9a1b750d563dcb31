// The launcher program: takes the host's options off the command line, installs the face that
// shows the main window and runs the application object.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/headless_face.h"
#include "app/host_options.h"
#include "app/update_swap.h"
#include "base/face.h"
#include "app/vavezedudo_app.h"
#include "base/launcher_folder.h"
#include "base/transfer_options.h"
#include "diag/crash_report.h"
#include "platform/paths.h"

#if VELIRO_WITH_WINDOW
#include <QApplication>

#include "ui/qt_face.h"
#include "ui/skin_images.h"
#include "ui/web_page.h"
#endif

// The version the build gave this program (generated with its version resource).
extern const char kVeliroProgramVersion[];

namespace {

// Host options that change where the host layer looks must act before anything looks there.
void ApplyHostPlaces(const veliro::HostOptions& options) {
  if (options.prefix) {
    ::setenv("VELIRO_PREFIX", options.prefix->c_str(), 1);
    host::DriveTable::Instance().Reload();
  }
  if (options.programDir) {
    // The folder stands in for the program's own; a missing one would silently turn the log off.
    std::error_code ignored;
    std::filesystem::create_directories(*options.programDir, ignored);
    veliro::SetLauncherFolder(host::ToWindowsPath(std::filesystem::absolute(*options.programDir)));
  }
}

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// Runs the application object over a face that shows the window, its boxes and its picker.
template <typename Face>
int RunLauncher(const veliro::HostCommandLine& commandLine, std::shared_ptr<Face> face) {
  veliro::SetUserFace(face);
  veliro::CVAVezedudoApp& app = veliro::CVAVezedudoApp::Instance();
  app.Prepare(commandLine.options, veliro::LauncherArgumentPart(commandLine.launcherArguments),
              face);
  const BOOL ran = app.InitInstance();
  const int status = app.ExitInstance();
  veliro::SetUserFace(nullptr);
  // The application object outlives main; the face must not (a window dies with its toolkit).
  app.Prepare(commandLine.options, {}, nullptr);
  return ran ? status : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // A crashed launcher starts this program again to send its report; nothing else runs then.
  if (const auto reported = veliro::RunCrashReportIfAsked(argc, argv)) return *reported;
  // A launcher that downloaded its update starts this program again to put it in place.
  if (const auto applied = veliro::RunUpdateApplierIfAsked(argc, argv)) return *applied;
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::fputs(veliro::HostOptionsHelp(std::filesystem::path(argv[0]).filename().string()).c_str(),
               stdout);
    return 0;
  }
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::printf("veliro-launcher %s\n", kVeliroProgramVersion);
    return 0;
  }
  // A console that goes away must not kill the launcher in the middle of a step.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> arguments(argv + 1, argv + argc);
  veliro::HostCommandLine commandLine = veliro::ParseHostCommandLine(arguments);
  veliro::HostOptions& options = commandLine.options;
  ApplyHostPlaces(options);
  if (options.badRateLimit) {
    std::fprintf(stderr, "veliro-launcher: rate limit \"%s\" is not a number of bytes per second; downloads are not limited\n",
                 options.badRateLimit->c_str());
  }
  veliro::SetReceiveRateLimit(options.rateLimit);
  // Installed before anything else runs, so the start-up is covered as well as the window.
  veliro::InstallCrashHandler(veliro::LauncherCrashReportSettings(veliro::kLauncherLogFileName));

  if (!options.headless && HasDisplay()) {
#if VELIRO_WITH_WINDOW
    veliro::ui::PrepareWebEngine();
    QApplication qtApplication(argc, argv);
    veliro::ui::InstallFontFallbacks();
    return RunLauncher(commandLine, std::make_shared<veliro::ui::QtFace>(veliro::ui::QtFace::Options{}));
#else
    // This build carries no window toolkit; the console face is the only one.
    std::fprintf(stderr, "veliro-launcher: no window in this build, running headless\n");
#endif
  }
  return RunLauncher(commandLine, std::make_shared<veliro::HeadlessFace>(options, stdout));
}
