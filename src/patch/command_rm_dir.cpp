#include "patch/command_rm_dir.h"

#include "base/log.h"
#include "patch/file_preparation.h"
#include "platform/files.h"
#include "platform/last_error.h"

namespace veliro {

int CCommandRmDir::Execute(const JobContext& /*context*/) {
  ClearReadOnly(m_strPath);
  // Only an empty folder goes; one that stays is logged with the reason, and the patch goes on.
  if (!host::RemoveDirectory(m_strPath) && host::PathExists(m_strPath)) {
    WRITE_LOG("CCommandRmDir::Execute", "RemoveDirectory Error(%d) : %s",
              static_cast<int>(host::GetLastError()), m_strPath.c_str());
  }
  return 1;
}

}  // namespace veliro
