#pragma once
// "del": removes a file of the client (patch lists and install commands).

#include "base/job_context.h"
#include "patch/exec_path_command.h"

namespace veliro {

class CCommandDelFile : public CExecPathCommand {
 public:
  using CExecPathCommand::CExecPathCommand;
  // Deletes the file, read-only or not. Always 1: a file that stays is not the list's concern.
  int Execute(const JobContext& context) override;
};

}  // namespace veliro
