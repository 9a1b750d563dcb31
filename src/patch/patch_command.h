#pragma once
// The command object model shared by the patch/check lists and the install commands. A command
// knows whether it still has work (NeedUpdate) and how to do it (Execute); the jobs that own a
// list only sequence and report.

#include <cstdint>
#include <memory>
#include <string>

#include "base/job_context.h"

namespace veliro {

// GetType codes. "del", "rmdir" and "run" share CMD_EXEC: the patch job keeps them whatever
// their state, because they are cheap and their effect is not measured in bytes.
enum PatchCommandType : int {
  CMD_MKDIR = 1,
  CMD_SHORTCUT = 2,
  CMD_SETREG = 3,
  CMD_FILE = 4,
  CMD_GZFILE = 5,
  CMD_EXEC = 6,
  CMD_HOMEPAGE = 7,
};

class CPatchCommand {
 public:
  CPatchCommand() = default;
  CPatchCommand(const CPatchCommand&) = default;
  CPatchCommand& operator=(const CPatchCommand&) = default;
  virtual ~CPatchCommand() = default;

  virtual int GetType() const = 0;
  // A copy for the commands that are plain data; none (nullptr) for the others.
  virtual std::unique_ptr<CPatchCommand> Clone() const { return nullptr; }
  virtual int Execute(const JobContext& /*context*/) { return 0; }
  // The main path: the target for file commands, the first argument for the others. Always 1.
  virtual int GetPath(std::string& path) const = 0;
  // Bytes of work, for progress.
  virtual std::uint64_t GetTotalSize() const { return 0; }
  virtual std::uint64_t GetFileSize() const { return 0; }
  virtual int NeedUpdate() { return 0; }
  virtual int IsEnabled() const { return 1; }
  virtual void SetEnabled(int /*enabled*/) {}
};

}  // namespace veliro
