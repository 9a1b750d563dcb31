/*
 * Builds the script as a zeroed header of kInstallScriptHeaderBytes, then each record in order as
 * its id, its length and its text, with no padding between records.
 */
#include "tools/install_script_builder.h"

#include "platform/byte_reader.h"

namespace veliro::tools {

std::string BuildInstallScript(const std::vector<InstallScriptRecord>& records) {
  std::string script(kInstallScriptHeaderBytes, '\0');
  for (const InstallScriptRecord& record : records) {
    host::AppendU32(script, static_cast<std::uint32_t>(record.id));
    host::AppendU32(script, static_cast<std::uint32_t>(record.declaredLength.value_or(
                                static_cast<std::int32_t>(record.text.size()))));
    script += record.text;
  }
  return script;
}

}  // namespace veliro::tools
