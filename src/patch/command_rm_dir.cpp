#include "patch/command_rm_dir.h"

#include "patch/file_preparation.h"
#include "platform/files.h"

namespace veliro {

int CCommandRmDir::Execute(const JobContext& /*context*/) {
  ClearReadOnly(m_strPath);
  host::RemoveDirectory(m_strPath);
  return 1;
}

}  // namespace veliro
