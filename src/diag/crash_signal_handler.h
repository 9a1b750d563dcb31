#pragma once
// The signal side of the crash report: what runs inside the crashed process. Everything it needs
// is prepared at installation, so the handler itself only formats into fixed buffers and makes
// system calls.

#include <string>
#include <vector>

namespace veliro {

struct CrashHandlerPlan {
  std::string folder;        // host folder of the report's files, without a trailing "/"
  std::string program;       // host path of the program to start for packing and upload
  std::string logPath;       // host path of the log to copy
  long utcOffsetSeconds = 0; // local time at installation; the handler cannot ask for the zone
  std::vector<std::string> environment;  // of the fresh process
};

// Installs the handlers for the crash signals and for the signal that asks the other threads for
// their backtraces. Replaces a plan installed before.
void InstallCrashSignalHandlers(CrashHandlerPlan plan);

// Gives the calling thread a spare stack for the handler, so that its stack overflowing is
// reported too; released when the thread ends. Idempotent per thread.
void PrepareCrashStackForThisThread();

}  // namespace veliro
