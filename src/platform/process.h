#pragma once
// Starting programs from a Windows command line, as the launcher starts the game, install
// programs and helper clients.
//
// The first token of the command line names the program (a Windows path, mapped to the host).
// Like CreateProcess, an unquoted program path with blanks is tried at each blank from the left
// ("C:\Program Files\Veliro\game.exe -x" finds "C:\Program Files\Veliro\game.exe"), and a name
// without an extension is also tried with ".exe". A bare name without a folder is looked for in
// the launcher program's folder, then in the current folder, then on the host's PATH.
//
// How a program runs depends on its first bytes:
//   "MZ" (a Windows program): through the runner, $VELIRO_RUNNER, else `wine` on PATH, with the
//        program's host path and the rest of the command line split into Windows arguments;
//        without a runner the start fails with ERROR_BAD_EXE_FORMAT (193). The runner sees
//        WINEPREFIX set to the launcher's prefix unless it is already set.
//   ELF, or a "#!" script: directly, with the rest of the command line split into arguments.
//   anything else named *.bat or *.cmd (a batch script): through the runner as "cmd /c <its
//        Windows path> <arguments>", as Windows runs batch files through its command processor.
//   anything else: fails with ERROR_BAD_EXE_FORMAT.
// A missing program fails with ERROR_FILE_NOT_FOUND (2), a missing working folder with
// ERROR_DIRECTORY (267). The child inherits no descriptor beyond the three standard streams.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wait.h"
#include "platform/win_types.h"

namespace host {

// A started process. Destroying the handle neither waits for nor ends the process (it runs on,
// as a Windows process does when its handle is closed); the host's bookkeeping of the child is
// cleaned up in the background. One handle is used by one thread at a time.
class Process {
 public:
  Process() = default;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  ~Process();

  bool IsValid() const noexcept { return pid_ > 0; }
  pid_t Id() const noexcept { return pid_; }

  // WAIT_OBJECT_0 once the process has ended, WAIT_TIMEOUT when it still runs after `timeoutMs`
  // (INFINITE: no limit), WAIT_FAILED for an empty handle (last error ERROR_INVALID_HANDLE).
  DWORD Wait(DWORD timeoutMs = INFINITE);

  // The exit code; STILL_ACTIVE while the process runs. A process ended by a signal reports
  // 128 + the signal number, as shells do. ERROR_INVALID_HANDLE for an empty handle.
  DWORD ExitCode();

  // Ends the process at once (SIGKILL), as TerminateProcess does; its exit code then reads
  // 128 + 9. FALSE when the handle is empty or the process has already been reaped.
  BOOL Terminate();

  // Forgets the process without waiting; it runs on and is reaped in the background.
  void Close() noexcept;

 private:
  friend std::optional<Process> SpawnHostProgram(const std::filesystem::path&,
                                                 const std::vector<std::string>&,
                                                 const std::filesystem::path*,
                                                 const std::vector<std::string>*);
  explicit Process(pid_t pid) noexcept : pid_(pid) {}
  bool Reap(bool block);

  pid_t pid_ = -1;
  bool ended_ = false;
  DWORD exitCode_ = STILL_ACTIVE;
};

// CreateProcess without an application name: starts the program named by `commandLine` in
// `workingFolder` (a Windows path; empty: the launcher's current folder). nullopt on failure with
// the last error set (see above).
std::optional<Process> CreateProcess(std::string_view commandLine,
                                     std::string_view workingFolder = {});

// Starts a host program with host arguments, without any Windows mapping (argv[0] is the
// program), in `hostFolder` when given, with `environment` ("NAME=value" entries) when given or
// else the launcher's own. For host-side helpers such as the desktop's opener. nullopt with the
// last error set: ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_BAD_EXE_FORMAT, ERROR_DIRECTORY.
std::optional<Process> SpawnHostProgram(const std::filesystem::path& program,
                                        const std::vector<std::string>& arguments,
                                        const std::filesystem::path* hostFolder = nullptr,
                                        const std::vector<std::string>* environment = nullptr);

// True for a file that CreateProcess runs (a Windows program, an ELF program, a "#!" script),
// judged by its first bytes; false for documents and unreadable files.
bool IsProgramFile(const std::filesystem::path& hostPath);

// A program name looked up on the host's PATH as a shell does (a name with a "/" is taken as it
// is); nullopt when no executable file of that name is found.
std::optional<std::filesystem::path> FindHostProgram(std::string_view name);

}  // namespace host
