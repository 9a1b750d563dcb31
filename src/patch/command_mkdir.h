#pragma once
// "mkdir" (install commands) and "dir" (patch lists, read and dropped): a folder, or a registry
// key when the path is "reg://HKLM/..." or "reg://HKCU/...".

#include <string>

#include "base/job_context.h"
#include "patch/patch_command.h"

namespace veliro {

class CCommandMkDir : public CPatchCommand {
 public:
  explicit CCommandMkDir(std::string path) : m_strPath(std::move(path)) {}

  int GetType() const override { return CMD_MKDIR; }
  std::unique_ptr<CPatchCommand> Clone() const override;
  // A registry key: 1 when it could be created or opened, 0 otherwise (HKCR included: install
  // scripts may only create keys under the machine and the user). A folder: one level is created
  // and the result is always 1.
  int Execute(const JobContext& context) override;
  int GetPath(std::string& path) const override;

 private:
  std::string m_strPath;
};

}  // namespace veliro
