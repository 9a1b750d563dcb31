// A program that installs the crash report and then crashes the way its first argument says, with
// a second thread parked, so the report has more than one thread to show.
//   crashing_program <segv|abort|invalid-argument|stack-overflow> <host folder> <log file name> <ftp port>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "diag/crash_report.h"
#include "platform/paths.h"
#include "support/ftp_server.h"

namespace {

std::mutex g_mutex;
std::condition_variable g_parked;
bool g_workerReady = false;

}  // namespace

// The crashing frames have external linkage so that the program's exported symbols name them.
[[gnu::noinline]] void ParkedWorkerThread() {
  std::unique_lock lock(g_mutex);
  g_workerReady = true;
  g_parked.notify_all();
  g_parked.wait(lock, [] { return false; });
}

[[gnu::noinline]] void CrashWithWildWrite() {
  volatile std::uintptr_t address = 0x10;
  *reinterpret_cast<volatile int*>(address) = 1;
}

// Not the last instruction of its function, so the frame's return address stays inside it.
volatile bool g_reallyCrash = true;
[[gnu::noinline]] void CrashWithAbort() {
  if (g_reallyCrash) std::abort();
  std::puts("not reached");
}

// A fortified runtime function handed a destination too small for its argument: the runtime's
// own check fails, as an invalid argument does on other hosts.
[[gnu::noinline]] void CrashWithInvalidArgument(const char* text) {
  char small[4];
  std::strcpy(small, text);
  std::puts(small);
}

// Recurses until the thread's stack is gone; the volatile buffer keeps each frame large and real.
[[gnu::noinline]] int OverflowTheStack(int depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  if (g_reallyCrash) return OverflowTheStack(depth + 1) + frame[0];
  return frame[0];
}

int main(int argc, char** argv) {
  if (auto report = veliro::RunCrashReportIfAsked(argc, argv)) return *report;
  if (argc < 5) return 2;
  const std::string folder = host::ToWindowsPath(argv[2]);
  veliro::CrashReportSettings settings;
  settings.folder = folder;
  settings.logPath = folder + "\\" + argv[3];
  settings.ftpServer = "127.0.0.1";
  settings.ftpPort = static_cast<std::uint32_t>(std::atoi(argv[4]));
  settings.ftpUser = veliro::test::FtpServer::kUser;
  settings.ftpPassword = veliro::test::FtpServer::kPassword;
  veliro::InstallCrashHandler(settings);

  std::thread worker(ParkedWorkerThread);
  {
    std::unique_lock lock(g_mutex);
    g_parked.wait(lock, [] { return g_workerReady; });
  }
  const std::string mode = argv[1];
  if (mode == "segv") CrashWithWildWrite();
  if (mode == "abort") CrashWithAbort();
  if (mode == "invalid-argument") CrashWithInvalidArgument(argv[2]);
  if (mode == "stack-overflow") {
    std::thread overflowing([] {
      veliro::PrepareCrashReportForThisThread();
      OverflowTheStack(0);
    });
    overflowing.join();
  }
  worker.detach();
  return 3;
}
