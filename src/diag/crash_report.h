#pragma once
// The crash report: a crash (segmentation fault, bus error, illegal instruction, arithmetic
// fault, abort, and a runtime library's own check failing on an invalid argument, which aborts)
// leaves a dump beside the program, which a fresh process packs with a copy of the launcher's log
// into "<stamp>__.gz" (a ZIP archive), uploads to the diagnostics FTP server and deletes.
//
// The handler runs inside a crashed process: it allocates nothing and takes no lock, and it
// leaves everything that needs a sound heap (compression, the network) to the fresh process.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace veliro {

struct CrashReportSettings {
  std::string folder;   // Windows path of the folder the report's files are written to
  std::string logPath;  // Windows path of the log whose copy goes into the archive
  std::string ftpServer;
  std::uint32_t ftpPort = 0;
  std::string ftpUser;
  std::string ftpPassword;
};

// The settings the launcher uses: its own folder and log, and the diagnostics server of the
// deployment data.
CrashReportSettings LauncherCrashReportSettings(std::string_view logFileName);

// Installs the handler for the whole process (every thread). Call once, early; a second call
// replaces the settings. The program's main() must hand its arguments to RunCrashReportIfAsked
// first, since the fresh process of a report is the program itself, started again.
void InstallCrashHandler(const CrashReportSettings& settings);

// Lets a crash of the calling thread through a stack overflow be reported as well; every long-lived
// thread of the program calls it once at its start (the installing thread needs not).
void PrepareCrashReportForThisThread();

// In the fresh process started by the handler: packs, uploads and deletes the report and returns
// the exit code. nullopt for an ordinary start.
std::optional<int> RunCrashReportIfAsked(int argc, char** argv);

// "%d%02d%02d-%02d%02d%02d" of a local time.
std::string CrashTimeStamp(const std::tm& local);

// The option by which the handler starts the program again.
inline constexpr std::string_view kCrashReportOption = "--veliro-crash-report";

}  // namespace veliro
