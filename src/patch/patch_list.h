#pragma once
// The commands of a patch or check list that still have work, in list order.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "patch/macro_table.h"
#include "patch/patch_command.h"
#include "platform/win_types.h"

namespace veliro {

class CPatchList {
 public:
  using Commands = std::vector<std::unique_ptr<CPatchCommand>>;

  // Reads the list file at `listPath` (a Windows path), appending the commands that have work:
  // file and gzip commands whose NeedUpdate says so, and every "del" and "rmdir". `total`
  // receives the sum of the kept file commands' GetTotalSize. With `skipArchives`, lines for the
  // game's archive files (".dat" under "Patch\Patch_" or one of the archive names) are dropped;
  // without it, game code "300146" disables the runtime libraries that its client keeps itself.
  // FALSE only when the file cannot be opened.
  BOOL Load(std::string_view listPath, std::uint64_t& total, const MacroTable& macros,
            bool skipArchives, std::string_view gameCode);

  std::size_t GetSize() const noexcept { return commands_.size(); }
  CPatchCommand* GetAt(std::size_t index) const { return commands_.at(index).get(); }
  void Add(std::unique_ptr<CPatchCommand> command) { commands_.push_back(std::move(command)); }
  void RemoveAll() noexcept { commands_.clear(); }

  Commands::const_iterator begin() const noexcept { return commands_.begin(); }
  Commands::const_iterator end() const noexcept { return commands_.end(); }

 private:
  Commands commands_;
};

// Whether Load would drop a command with this path when archives are skipped.
bool IsSkippedArchivePath(std::string_view path) noexcept;

// Whether game code "300146" keeps a file out of the patch: its runtime libraries under "\Bin32\".
bool IsDisabledRuntimeLibrary(std::string_view path, std::string_view gameCode);

}  // namespace veliro
