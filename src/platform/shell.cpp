/*
 * Carries out "open" requests for Windows programs. ShellOpen first checks the verb and file. It
 * then hands the request to the first of these that applies: the recorder, the log named by
 * VELIRO_SHELL_LOG, the desktop opener for a URL, or, for an existing file mapped to a host path,
 * the desktop opener for a document or CreateProcess for a program. The recorder sits in one
 * process-wide slot guarded by a mutex; ShellOpen copies it out under the lock and calls it
 * outside the lock.
 */
#include "platform/shell.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "platform/last_error.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// A function-local static, so the slot is built on first use. The mutex guards every read and
// write of `recorder`.
struct RecorderSlot {
  std::mutex mutex;
  ShellOpenRecorder recorder;
};

RecorderSlot& Recorder() {
  static RecorderSlot slot;
  return slot;
}

// One log field: the separators of the line format cannot occur inside it.
std::string LogField(std::string_view text) {
  std::string field(text);
  for (char& c : field) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return field;
}

// Appends the request to the file named by VELIRO_SHELL_LOG; nullopt when no log is asked for.
std::optional<BOOL> AppendToShellLog(const ShellOpenRequest& request) {
  // An unset variable and an empty one both mean no log.
  const char* logPath = std::getenv("VELIRO_SHELL_LOG");
  if (logPath == nullptr || *logPath == '\0') return std::nullopt;
  const std::string line = LogField(request.verb) + '\t' + LogField(request.file) + '\t' +
                           LogField(request.parameters) + '\t' + LogField(request.folder) + '\t' +
                           std::to_string(request.showCommand) + '\n';
  // O_APPEND puts every write at the current end, even with other appenders. O_CLOEXEC keeps the
  // descriptor out of programs started later. A new file gets mode 0644.
  const int fd = open(logPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetLastErrorFromErrno();
    return FALSE;
  }
  // One write per line keeps lines whole when several processes append.
  ssize_t written = 0;
  // Retries only a write interrupted before it wrote anything. A short write is not retried and
  // counts as failure.
  do {
    written = write(fd, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  const bool complete = written == static_cast<ssize_t>(line.size());
  if (!complete) SetLastErrorFromErrno();
  close(fd);
  return complete ? TRUE : FALSE;
}

// Hands a URL or a document to the desktop's opener.
BOOL OpenWithDesktop(const std::string& target, Process* process) {
  // Fails with ERROR_FILE_NOT_FOUND when xdg-open is not found on the host. The target goes to it
  // as a single argument.
  const std::optional<fs::path> opener = FindHostProgram("xdg-open");
  if (!opener) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  std::optional<Process> started = SpawnHostProgram(*opener, {opener->string(), target});
  if (!started) return FALSE;
  // `process` is filled only on success; ShellOpen has already emptied it.
  if (process != nullptr) *process = std::move(*started);
  return TRUE;
}

}  // namespace

bool IsUrl(std::string_view text) noexcept {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon < 2) return false;
  if (!std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

ShellOpenRecorder SetShellOpenRecorder(ShellOpenRecorder recorder) {
  RecorderSlot& slot = Recorder();
  std::lock_guard lock(slot.mutex);
  return std::exchange(slot.recorder, std::move(recorder));
}

BOOL ShellOpen(const ShellOpenRequest& request, Process* process) {
  // Emptied first, so every failure and every recorded request leave it empty.
  if (process != nullptr) *process = Process();
  if (!request.verb.empty() && !EqualsIgnoreCase(request.verb, "open")) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  if (request.file.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  {
    // The recorder is copied under the lock and called after the lock is released. A recorder can
    // therefore call SetShellOpenRecorder or ShellOpen without deadlocking, and a concurrent
    // change does not affect a call already made.
    ShellOpenRecorder recorder;
    {
      RecorderSlot& slot = Recorder();
      std::lock_guard lock(slot.mutex);
      recorder = slot.recorder;
    }
    if (recorder) {
      recorder(request);
      SetLastError(ERROR_SUCCESS);
      return TRUE;
    }
  }
  // When a log is asked for, the write's result is the request's result, and nothing is opened
  // even if the write failed.
  if (const std::optional<BOOL> logged = AppendToShellLog(request)) {
    if (*logged) SetLastError(ERROR_SUCCESS);
    return *logged;
  }

  if (IsUrl(request.file)) return OpenWithDesktop(request.file, process);

  // A relative name is taken in the request's folder, as the shell does.
  std::string windowsFile = request.file;
  // Relative means no colon and no leading slash or backslash. "setup.exe" with folder "C:\game"
  // is joined with the folder. "C:setup.exe" is not relative and is left as it is.
  const bool relative = windowsFile.find(':') == std::string::npos &&
                        !windowsFile.starts_with('\\') && !windowsFile.starts_with('/');
  if (relative && !request.folder.empty()) {
    windowsFile = JoinWindowsPath(request.folder, windowsFile);
  }
  const std::optional<fs::path> hostFile = ToHostPath(windowsFile);
  std::error_code error;
  // An error from the existence check counts as a missing file.
  if (!hostFile || !fs::exists(*hostFile, error)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (!IsProgramFile(*hostFile)) return OpenWithDesktop(hostFile->string(), process);

  // The path is quoted so spaces survive, and the parameters follow after one space unchanged:
  // "C:\Program Files\x.exe" with "-v" gives "\"C:\Program Files\x.exe\" -v". The program starts
  // in request.folder.
  std::string commandLine = '"' + windowsFile + '"';
  if (!request.parameters.empty()) commandLine += ' ' + request.parameters;
  std::optional<Process> started = CreateProcess(commandLine, request.folder);
  if (!started) return FALSE;
  if (process != nullptr) *process = std::move(*started);
  return TRUE;
}

// Uses the default verb "open", no parameters or folder, and no process handle.
BOOL ShellOpen(std::string_view file, int showCommand) {
  ShellOpenRequest request;
  request.file = std::string(file);
  request.showCommand = showCommand;
  return ShellOpen(request);
}

}  // namespace host
