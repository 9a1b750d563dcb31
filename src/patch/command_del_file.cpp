#include "patch/command_del_file.h"

#include "base/log.h"
#include "patch/file_preparation.h"
#include "platform/files.h"
#include "platform/last_error.h"

namespace veliro {

int CCommandDelFile::Execute(const JobContext& /*context*/) {
  ClearReadOnly(m_strPath);
  // The patch goes on either way, but a file that stays where the list wanted it gone must leave a
  // trace: a later compare may otherwise fail with no hint why.
  if (!host::DeleteFile(m_strPath) && host::PathExists(m_strPath)) {
    WRITE_LOG("CCommandDelFile::Execute", "DeleteFile Error(%d) : %s",
              static_cast<int>(host::GetLastError()), m_strPath.c_str());
  }
  return 1;
}

}  // namespace veliro
