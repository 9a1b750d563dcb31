#pragma once
// The base of "del" and "rmdir": a command on one path that has work while the path exists.

#include <string>

#include "patch/patch_command.h"

namespace veliro {

class CExecPathCommand : public CPatchCommand {
 public:
  explicit CExecPathCommand(std::string path) : m_strPath(std::move(path)) {}

  int GetType() const override { return CMD_EXEC; }
  int GetPath(std::string& path) const override;
  // 1 while the path exists.
  int NeedUpdate() override;

 protected:
  std::string m_strPath;
};

}  // namespace veliro
