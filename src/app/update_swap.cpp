/*
 * Applies a downloaded launcher update on a Linux host so that an interruption at any point still
 * leaves a startable launcher. MarkUpdateReady makes the downloaded files durable and then writes
 * a marker that lists them. FinishPendingUpdate reads that marker, keeps each old file under a
 * spare name, renames each new file over its old one, removes the marker and then clears the
 * leftovers. It rolls back when a step fails. StartUpdateApplier starts this same program with an
 * option; RunUpdateApplierIfAsked recognises that option, waits for the old launcher to end,
 * finishes the swap and execs the launcher again. A process-wide observer is told of each step.
 */
#include "app/update_swap.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/update_batch.h"
#include "base/log.h"
#include "platform/files.h"
#include "platform/process.h"

namespace veliro {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTag = "CVAVezedudoApp::UpdateLauncher";
// As long as the script's copy loop retries: two minutes for the launcher to end.
constexpr std::chrono::seconds kLauncherEndWait{120};

// Atomic so that SetUpdateStepObserver can swap it while a swap reads it; null means nobody is
// told.
std::atomic<UpdateStepObserver> g_stepObserver{nullptr};

void StepDone(std::string_view step) {
  if (const UpdateStepObserver observer = g_stepObserver.load()) observer(step);
}

bool SyncPath(const fs::path& path, int flags) {
  // Directories are opened with O_DIRECTORY by the callers, so their fsync makes new or renamed
  // entries durable.
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

// A name from the marker is a bare file name; anything else is not ours to touch.
bool IsBareName(std::string_view name) {
  // Rejecting separators, "." and ".." keeps every joined path directly inside the folder it is
  // joined to.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\\') == std::string_view::npos;
}

std::optional<PreparedUpdate> ReadMarker(const fs::path& marker) {
  const auto content = host::ReadWholeHostFile(marker.string());
  if (!content) return std::nullopt;
  std::istringstream lines(*content);
  std::string line;
  PreparedUpdate update;
  // Format: a decimal time value on the first line, then one bare name per line, for example
  // "5\nlauncher\nlib.so\n".
  if (!std::getline(lines, line)) return std::nullopt;
  // from_chars needs only a leading run of digits, so the rest of the first line is not checked.
  const auto parsed = std::from_chars(line.data(), line.data() + line.size(), update.timeValue);
  if (parsed.ec != std::errc()) return std::nullopt;
  while (std::getline(lines, line)) {
    // One bad line discards the whole marker, which is then treated like no marker at all.
    if (!IsBareName(line)) return std::nullopt;
    update.files.push_back(line);
  }
  if (update.files.empty()) return std::nullopt;
  return update;
}

// "~<digits>.tmp": the spare name an update gives a file it replaced.
bool IsSpareName(std::string_view name) {
  if (!name.starts_with('~') || !name.ends_with(".tmp")) return false;
  // Drops "~" and ".tmp": "~5007.tmp" leaves "5007", and "~.tmp" leaves nothing and is rejected.
  const std::string_view digits = name.substr(1, name.size() - 5);
  return !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void RemoveLeftovers(const fs::path& targetDir) {
  std::error_code ignored;
  // Errors are ignored throughout. Each spare-named file is removed whatever its time value, and
  // removing the download folder removes the marker too.
  for (const auto& entry : fs::directory_iterator(targetDir, ignored)) {
    if (entry.is_regular_file(ignored) && IsSpareName(entry.path().filename().string())) {
      fs::remove(entry.path(), ignored);
      StepDone("spare removed");
    }
  }
  if (fs::remove_all(targetDir / kUpdateFolderName, ignored) > 0) StepDone("download folder removed");
  if (fs::remove(targetDir / kUpdateBatchName, ignored)) StepDone("script removed");
}

// Puts back the old files of the first `count` files after a failed swap.
void RollBack(const fs::path& targetDir, const PreparedUpdate& update, std::size_t count) {
  std::error_code ignored;
  // A spare goes back over the new file in one rename; without a spare the file did not exist
  // before the update, so the new one is deleted.
  for (std::size_t i = 0; i < count; ++i) {
    const fs::path target = targetDir / update.files[i];
    const fs::path spare = targetDir / UpdateSpareName(update.timeValue, i);
    if (fs::exists(spare, ignored)) {
      fs::rename(spare, target, ignored);
    } else {
      fs::remove(target, ignored);  // there was no old file
    }
  }
}

// Waits until the process has ended (or is only a zombie); false after the time limit.
bool WaitForEnd(pid_t process, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // A pidfd becomes readable when the process exits, so poll waits for the end without busy
  // looping.
  const int handle = static_cast<int>(::syscall(SYS_pidfd_open, process, 0));
  if (handle >= 0) {
    pollfd ended{handle, POLLIN, 0};
    int ready = 0;
    do {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      // The timeout is recomputed from the deadline after each EINTR, so interruptions never
      // extend the total wait.
      ready = ::poll(&ended, 1, static_cast<int>(std::max<long long>(0, left.count())));
    } while (ready < 0 && errno == EINTR);
    ::close(handle);
    return ready > 0;
  }
  // ESRCH means no such process, so it has already ended; other failures fall back to polling
  // /proc.
  if (errno == ESRCH) return true;
  // Without process handles: a process that is gone or only waits to be reaped has ended.
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string pid, name, state;
    // A stat file that cannot be read means the process is gone; the third field is its state, and
    // "Z" is a zombie.
    if (!(stat >> pid >> name >> state) || state == "Z") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace

bool MarkUpdateReady(const fs::path& targetDir, const PreparedUpdate& update) {
  const fs::path folder = targetDir / kUpdateFolderName;
  std::string marker = std::to_string(update.timeValue) + "\n";
  for (const std::string& file : update.files) {
    // Each file's data is synced before its name enters the marker, so an existing marker implies
    // complete files.
    if (!IsBareName(file) || !SyncPath(folder / file, O_RDONLY)) return false;
    marker += file + "\n";
  }
  // The folder is synced after the marker is written, so the marker's directory entry survives a
  // crash too.
  return host::ReplaceHostFileContent((folder / kUpdateReadyName).string(), marker) &&
         SyncPath(folder, O_RDONLY | O_DIRECTORY);
}

UpdateSwap FinishPendingUpdate(const fs::path& targetDir) {
  const fs::path folder = targetDir / kUpdateFolderName;
  const fs::path marker = folder / kUpdateReadyName;
  const auto update = ReadMarker(marker);
  if (!update) {
    RemoveLeftovers(targetDir);
    return UpdateSwap::NothingPending;
  }
  WRITE_LOG(kTag, "Update files are complete; replacing the launcher's files.");
  std::error_code error;
  // First every old file gets its spare name beside it, as a second link: the file itself stays.
  for (std::size_t i = 0; i < update->files.size(); ++i) {
    const fs::path target = targetDir / update->files[i];
    const fs::path spare = targetDir / UpdateSpareName(update->timeValue, i);
    // No old file means a new one is being added. An existing spare with the same time and index
    // was kept by an interrupted earlier run, and linking again would fail.
    if (!fs::exists(target, error) || fs::exists(spare, error)) continue;
    fs::create_hard_link(target, spare, error);
    // Copying is the fallback when a hard link cannot be made; the error_code overload clears the
    // error on success.
    if (error) fs::copy_file(target, spare, error);
    if (!error) StepDone("old file kept");
    if (error) {
      WRITE_LOG(kTag, "The old file cannot be kept: %s", target.c_str());
      // No file has been replaced yet, so RollBack with 0 restores nothing; RemoveLeftovers drops
      // the spares made so far, the download and the marker.
      RollBack(targetDir, *update, 0);
      RemoveLeftovers(targetDir);
      return UpdateSwap::RolledBack;
    }
  }
  // Then each new file replaces its old one in one step, with the old file's permissions, so a
  // program stays runnable.
  for (std::size_t i = 0; i < update->files.size(); ++i) {
    const fs::path source = folder / update->files[i];
    const fs::path target = targetDir / update->files[i];
    // A missing source was already renamed into place by an interrupted earlier run.
    if (!fs::exists(source, error)) continue;  // put in place before an interruption
    struct stat old {};
    // Only when an old file exists does the new file take its permission bits (07777 includes
    // setuid, setgid and sticky); otherwise it keeps its own.
    if (::stat(target.c_str(), &old) == 0) ::chmod(source.c_str(), old.st_mode & 07777);
    fs::rename(source, target, error);
    if (!error) StepDone("new file in place");
    if (error) {
      WRITE_LOG(kTag, "A new file cannot be put in place: %s", target.c_str());
      // Files 0 to i-1 were replaced; file i was not, so only those are put back.
      RollBack(targetDir, *update, i);
      RemoveLeftovers(targetDir);
      return UpdateSwap::RolledBack;
    }
  }
  // The renames are made durable before the marker goes, so a crash cannot lose them while the
  // marker is already gone.
  SyncPath(targetDir, O_RDONLY | O_DIRECTORY);
  // All new files are in place: from here on there is nothing to put back.
  fs::remove(marker, error);
  SyncPath(folder, O_RDONLY | O_DIRECTORY);
  StepDone("marker removed");
  RemoveLeftovers(targetDir);
  WRITE_LOG(kTag, "The launcher's files are replaced.");
  return UpdateSwap::Completed;
}

bool StartUpdateApplier(const fs::path& program, const fs::path& targetDir, pid_t launcher,
                        const std::vector<std::string>& arguments) {
  // Argument order matches what RunUpdateApplierIfAsked reads: argv[2] is the pid, argv[3] the
  // folder, argv[4] the program, and the launcher's arguments come after.
  std::vector<std::string> applier{program.string(), std::string(kApplyUpdateOption), std::to_string(launcher),
                                   targetDir.string(), program.string()};
  applier.insert(applier.end(), arguments.begin(), arguments.end());
  auto process = host::SpawnHostProgram(program, applier);
  if (!process) return false;
  // The handle is released without waiting, so the applier runs on after this launcher exits.
  process->Close();
  return true;
}

std::optional<int> RunUpdateApplierIfAsked(int argc, char** argv) {
  if (argc < 2 || argv[1] != kApplyUpdateOption) return std::nullopt;
  // Exit codes: 2 for too few arguments, 3 for a bad pid or a launcher still running, 4 for a swap
  // that did not complete, and 5 when exec failed.
  if (argc < 5) return 2;
  pid_t launcher = 0;
  const std::string_view pid(argv[2]);
  // When parsing fails, launcher stays 0 and is rejected below.
  std::from_chars(pid.data(), pid.data() + pid.size(), launcher);
  if (launcher <= 0 || !WaitForEnd(launcher, kLauncherEndWait)) return 3;
  if (FinishPendingUpdate(argv[3]) != UpdateSwap::Completed) return 4;
  RestartLauncher(argv[4], std::vector<std::string>(argv + 5, argv + argc));
  return 5;
}

UpdateStepObserver SetUpdateStepObserver(UpdateStepObserver observer) { return g_stepObserver.exchange(observer); }

void RestartLauncher(const fs::path& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> texts{program.string()};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers refer into texts, which lives until execv replaces the process; argv[0] is the
  // program path.
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
}

// /proc/self/cmdline separates arguments with NUL: "prog\0-a\0" gives {"-a"} after the program is
// dropped.
std::vector<std::string> OwnArguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> arguments;
  std::string argument;
  while (std::getline(in, argument, '\0')) arguments.push_back(argument);
  if (!arguments.empty()) arguments.erase(arguments.begin());
  return arguments;
}

}  // namespace veliro
