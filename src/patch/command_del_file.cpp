#include "patch/command_del_file.h"

#include "patch/file_preparation.h"
#include "platform/files.h"

namespace veliro {

int CCommandDelFile::Execute(const JobContext& /*context*/) {
  ClearReadOnly(m_strPath);
  host::DeleteFile(m_strPath);
  return 1;
}

}  // namespace veliro
