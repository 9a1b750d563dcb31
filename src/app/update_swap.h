#pragma once
// Putting a downloaded launcher update in place on this host, so that no moment of it can leave a
// launcher that does not start. The download folder gets a marker only once every new file in it
// is complete and checked; until then nothing is touched. The swap keeps each old file under a
// spare name, replaces each file by one atomic rename (a path always names a whole old or a whole
// new file), and drops the marker only when all new files are in place, then the spare files, the
// download folder and the script. Whoever finds the marker later (the applier, or any launcher
// that starts after a kill) finishes the same swap; a swap that cannot finish puts the old files
// back.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veliro {

inline constexpr std::string_view kUpdateFolderName = "Temp";
inline constexpr std::string_view kUpdateBatchName = "Updater.bat";
inline constexpr std::string_view kUpdateReadyName = "update.ready";
inline constexpr std::string_view kApplyUpdateOption = "--veliro-apply-update";

struct PreparedUpdate {
  std::uint64_t timeValue = 0;     // of the spare names
  std::vector<std::string> files;  // bare names, in the download folder and the launcher's folder
};

// Syncs the downloaded files and writes the marker. False when a file is missing or cannot be
// synced, or the marker cannot be written.
bool MarkUpdateReady(const std::filesystem::path& targetDir, const PreparedUpdate& update);

enum class UpdateSwap {
  NothingPending,  // no marker: leftovers of an earlier update (spares, folder, script) are removed
  Completed,       // every new file is in place and the leftovers are gone
  RolledBack,      // a file could not be replaced: the old files are back, the download is gone
};
UpdateSwap FinishPendingUpdate(const std::filesystem::path& targetDir);

// Starts `program` as the applier: it waits until process `launcher` has ended, finishes the
// swap in `targetDir` and then starts `program` with `arguments`.
bool StartUpdateApplier(const std::filesystem::path& program, const std::filesystem::path& targetDir,
                        pid_t launcher, const std::vector<std::string>& arguments);

// In the applier: does the above and never returns when the new launcher starts. nullopt for an
// ordinary start; an exit code when the swap failed or the launcher did not end in time.
std::optional<int> RunUpdateApplierIfAsked(int argc, char** argv);

// Replaces this process by `program` with `arguments` (without the program); returns only when
// that fails.
void RestartLauncher(const std::filesystem::path& program, const std::vector<std::string>& arguments);

// Called after each change the swap makes to the folder; tests end a process there to prove that
// no moment of the swap leaves a launcher that does not start. Returns the previous observer.
using UpdateStepObserver = void (*)(std::string_view step);
UpdateStepObserver SetUpdateStepObserver(UpdateStepObserver observer);

// The arguments this process was started with, without the program.
std::vector<std::string> OwnArguments();

}  // namespace veliro
