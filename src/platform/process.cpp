#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <utility>

#include "platform/command_line.h"
#include "platform/runner_registry.h"
#include "platform/last_error.h"
#include "platform/paths.h"
#include "platform/text.h"

extern char** environ;

namespace host {

namespace fs = std::filesystem;

namespace {

enum class ProgramKind { Windows, Native, Batch, Unknown };

bool HasBatchExtension(const fs::path& file) {
  const std::string extension = AsciiLower(file.extension().string());
  return extension == ".bat" || extension == ".cmd";
}

// What a program file is, from its first bytes (and for batch scripts its extension); nullopt
// when it cannot be read.
std::optional<ProgramKind> KindOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  char head[4] = {};
  in.read(head, sizeof head);
  const std::string_view bytes(head, static_cast<std::size_t>(in.gcount()));
  if (bytes.starts_with("MZ")) return ProgramKind::Windows;
  if (bytes.starts_with("\177ELF") || bytes.starts_with("#!")) return ProgramKind::Native;
  return HasBatchExtension(file) ? ProgramKind::Batch : ProgramKind::Unknown;
}

bool IsRegularFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

bool IsBlank(char c) noexcept { return c == ' ' || c == '\t'; }

// The launcher program's own folder, where Windows looks first for a program named without one.
std::optional<fs::path> OwnProgramFolder() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return self.parent_path();
}

// The host file of one spelling of the program name, trying ".exe" after a name without an
// extension.
std::optional<fs::path> ResolveProgram(std::string_view windowsName) {
  if (windowsName.empty()) return std::nullopt;
  std::vector<fs::path> places;
  const bool hasFolder = windowsName.find_first_of("\\/:") != std::string_view::npos;
  if (hasFolder) {
    if (std::optional<fs::path> host = ToHostPath(windowsName)) places.push_back(*host);
  } else {
    if (std::optional<fs::path> own = OwnProgramFolder()) places.push_back(*own / windowsName);
    std::error_code error;
    places.push_back(fs::current_path(error) / windowsName);
    if (std::optional<fs::path> onPath = FindHostProgram(windowsName)) places.push_back(*onPath);
  }
  const bool hasExtension = WindowsFileName(windowsName).find('.') != std::string::npos;
  for (const fs::path& place : places) {
    if (IsRegularFile(place)) return place;
    if (!hasExtension) {
      fs::path withExe = place;
      withExe += ".exe";
      if (IsRegularFile(withExe)) return withExe;
    }
  }
  return std::nullopt;
}

struct ProgramAndTail {
  fs::path program;
  std::string_view tail;  // the command line after the program's name
};

// Finds the program named at the start of a command line, as CreateProcess does: a quoted name is
// taken up to its closing quote; an unquoted one is tried at each blank from the left, so an
// unquoted path with blanks still finds its program.
std::optional<ProgramAndTail> FindProgram(std::string_view commandLine) {
  std::size_t start = 0;
  while (start < commandLine.size() && IsBlank(commandLine[start])) ++start;
  const std::string_view line = commandLine.substr(start);
  if (line.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  if (line.front() == '"') {
    const std::size_t close = line.find('"', 1);
    const std::string_view name =
        line.substr(1, close == std::string_view::npos ? line.npos : close - 1);
    const std::string_view tail =
        close == std::string_view::npos ? std::string_view() : line.substr(close + 1);
    if (std::optional<fs::path> program = ResolveProgram(name)) {
      return ProgramAndTail{*program, tail};
    }
  } else {
    for (std::size_t end = 0; end <= line.size(); ++end) {
      if (end < line.size() && !IsBlank(line[end])) continue;
      if (end > 0 && IsBlank(line[end - 1])) continue;  // a run of blanks: tried at its start
      if (std::optional<fs::path> program = ResolveProgram(line.substr(0, end))) {
        return ProgramAndTail{*program, line.substr(end)};
      }
    }
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return std::nullopt;
}

// The runner for Windows programs: $VELIRO_RUNNER, else `wine`.
std::optional<fs::path> FindRunner() {
  const char* configured = std::getenv("VELIRO_RUNNER");
  if (configured != nullptr && *configured != '\0') return FindHostProgram(configured);
  return FindHostProgram("wine");
}

// The launcher's environment, with WINEPREFIX pointing at the launcher's prefix unless the user
// chose one, so that the runner sees the same drives as the launcher.
std::vector<std::string> RunnerEnvironment() {
  std::vector<std::string> environment;
  bool hasWinePrefix = false;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    environment.emplace_back(*entry);
    hasWinePrefix |= environment.back().starts_with("WINEPREFIX=");
  }
  if (!hasWinePrefix) environment.push_back("WINEPREFIX=" + PrefixFolder().string());
  return environment;
}

DWORD ErrorFromStartErrno(int error) {
  switch (error) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ENOEXEC:
      return ERROR_BAD_EXE_FORMAT;
    case ENOTDIR:
      return ERROR_DIRECTORY;
    default:
      return ErrorFromErrno(error);
  }
}

std::vector<char*> CStrings(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// In the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void ExecChild(const char* program, char* const* argv, char* const* envp,
                            const char* folder, int errorPipe) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGPIPE, SIG_DFL);
  int error = 0;
  if (folder != nullptr && chdir(folder) != 0) {
    error = errno == ENOENT ? ENOTDIR : errno;
  } else {
    // No handle inheritance: nothing of the launcher beyond the standard streams reaches the
    // child (a lock file descriptor would otherwise keep the launcher's mutex alive).
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    execve(program, argv, envp);
    error = errno;
  }
  const ssize_t ignored = write(errorPipe, &error, sizeof error);
  (void)ignored;
  _exit(127);
}

}  // namespace

bool IsProgramFile(const fs::path& hostPath) {
  const std::optional<ProgramKind> kind = KindOf(hostPath);
  return kind && *kind != ProgramKind::Unknown;
}

std::optional<fs::path> FindHostProgram(std::string_view name) {
  if (name.empty()) return std::nullopt;
  const auto runnable = [](const fs::path& candidate) {
    return IsRegularFile(candidate) && access(candidate.c_str(), X_OK) == 0;
  };
  if (name.find('/') != std::string_view::npos) {
    const fs::path candidate{std::string(name)};
    if (runnable(candidate)) return candidate;
    return std::nullopt;
  }
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    const fs::path candidate =
        fs::path(folder.empty() ? "." : std::string(folder)) / std::string(name);
    if (runnable(candidate)) return candidate;
    if (colon == std::string_view::npos) break;
    folders.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

std::optional<Process> SpawnHostProgram(const fs::path& program,
                                        const std::vector<std::string>& arguments,
                                        const fs::path* hostFolder,
                                        const std::vector<std::string>* environment) {
  if (hostFolder != nullptr) {
    std::error_code error;
    if (!fs::is_directory(*hostFolder, error)) {
      SetLastError(ERROR_DIRECTORY);
      return std::nullopt;
    }
  }
  std::vector<std::string> argvTexts = arguments;
  if (argvTexts.empty()) argvTexts.push_back(program.string());
  const std::vector<char*> argv = CStrings(argvTexts);
  std::vector<char*> envp;
  if (environment != nullptr) envp = CStrings(*environment);
  const std::string programText = program.string();
  const std::string folderText = hostFolder != nullptr ? hostFolder->string() : std::string();

  int errorPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) != 0) {
    SetLastErrorFromErrno();
    return std::nullopt;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    SetLastErrorFromErrno();
    close(errorPipe[0]);
    close(errorPipe[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    close(errorPipe[0]);
    ExecChild(programText.c_str(), argv.data(), environment != nullptr ? envp.data() : environ,
              hostFolder != nullptr ? folderText.c_str() : nullptr, errorPipe[1]);
  }
  close(errorPipe[1]);

  // The pipe closes without data when exec succeeded; otherwise it carries the child's errno.
  int childError = 0;
  ssize_t got = 0;
  do {
    got = read(errorPipe[0], &childError, sizeof childError);
  } while (got < 0 && errno == EINTR);
  close(errorPipe[0]);

  Process process(pid);
  if (got == static_cast<ssize_t>(sizeof childError)) {
    process.Wait();
    process.pid_ = -1;
    SetLastError(ErrorFromStartErrno(childError));
    return std::nullopt;
  }
  SetLastError(ERROR_SUCCESS);
  return process;
}

std::optional<Process> CreateProcess(std::string_view commandLine, std::string_view workingFolder) {
  std::optional<fs::path> folder;
  if (!workingFolder.empty()) {
    folder = ToHostPath(workingFolder);
    std::error_code error;
    if (!folder || !fs::is_directory(*folder, error)) {
      SetLastError(ERROR_DIRECTORY);
      return std::nullopt;
    }
  }
  const std::optional<ProgramAndTail> found = FindProgram(commandLine);
  if (!found) return std::nullopt;

  const std::optional<ProgramKind> kind = KindOf(found->program);
  if (!kind) {
    SetLastErrorFromErrno();
    return std::nullopt;
  }
  std::vector<std::string> arguments = SplitCommandLine(found->tail);
  const fs::path* hostFolder = folder ? &*folder : nullptr;
  switch (*kind) {
    case ProgramKind::Native:
      arguments.insert(arguments.begin(), found->program.string());
      return SpawnHostProgram(found->program, arguments, hostFolder);
    case ProgramKind::Windows:
    case ProgramKind::Batch: {
      const std::optional<fs::path> runner = FindRunner();
      if (!runner) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return std::nullopt;
      }
      if (*kind == ProgramKind::Windows) {
        arguments.insert(arguments.begin(), {runner->string(), found->program.string()});
      } else {
        // The command processor runs inside the runner and knows Windows paths only.
        arguments.insert(arguments.begin(),
                         {runner->string(), "cmd", "/c", ToWindowsPath(found->program)});
      }
      const std::vector<std::string> environment = RunnerEnvironment();
      // The program reads the prefix's registry, not the launcher's store: bring it up to date.
      // A failed import does not stop the start; the program then sees the prefix as it was.
      if (*kind == ProgramKind::Windows) ImportLauncherRegistry(*runner, environment);
      return SpawnHostProgram(*runner, arguments, hostFolder, &environment);
    }
    case ProgramKind::Unknown:
      break;
  }
  SetLastError(ERROR_BAD_EXE_FORMAT);
  return std::nullopt;
}

// --- Process -----------------------------------------------------------------------------------

Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), ended_(other.ended_), exitCode_(other.exitCode_) {}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    Close();
    pid_ = std::exchange(other.pid_, -1);
    ended_ = other.ended_;
    exitCode_ = other.exitCode_;
  }
  return *this;
}

Process::~Process() { Close(); }

bool Process::Reap(bool block) {
  if (ended_) return true;
  int status = 0;
  pid_t result = 0;
  do {
    result = waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (result < 0 && errno == EINTR);
  if (result == 0) return false;
  ended_ = true;
  if (result < 0) {
    // Someone else reaped the child (a SIGCHLD handler set to ignore): it has ended, with an
    // exit code nobody can tell any more.
    exitCode_ = 0;
  } else if (WIFEXITED(status)) {
    exitCode_ = static_cast<DWORD>(WEXITSTATUS(status));
  } else {
    exitCode_ = 128 + static_cast<DWORD>(WTERMSIG(status));
  }
  return true;
}

DWORD Process::Wait(DWORD timeoutMs) {
  if (!IsValid()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  if (Reap(false)) return WAIT_OBJECT_0;
  if (timeoutMs == INFINITE) {
    Reap(true);
    return WAIT_OBJECT_0;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // A process descriptor turns readable when the child ends, so the wait needs no polling.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  while (!Reap(false)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      if (pidfd >= 0) close(pidfd);
      return WAIT_TIMEOUT;
    }
    if (pidfd >= 0) {
      pollfd ready{pidfd, POLLIN, 0};
      poll(&ready, 1, static_cast<int>(left.count()));
    } else {
      // Kernels without process descriptors: look again shortly.
      std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(5)));
    }
  }
  if (pidfd >= 0) close(pidfd);
  return WAIT_OBJECT_0;
}

DWORD Process::ExitCode() {
  if (!IsValid()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return STILL_ACTIVE;
  }
  return Reap(false) ? exitCode_ : STILL_ACTIVE;
}

BOOL Process::Terminate() {
  if (!IsValid() || Reap(false)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // The child is not reaped yet, so its number cannot belong to another process.
  if (kill(pid_, SIGKILL) != 0) {
    SetLastErrorFromErrno();
    return FALSE;
  }
  return TRUE;
}

void Process::Close() noexcept {
  if (IsValid() && !ended_) {
    // The process runs on; a waiter in the background collects its exit so it leaves no zombie.
    const pid_t pid = pid_;
    try {
      std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
      }).detach();
    } catch (...) {
      // Without a thread the child stays a zombie until the launcher exits; nothing worse.
    }
  }
  pid_ = -1;
  ended_ = false;
  exitCode_ = STILL_ACTIVE;
}

}  // namespace host
