/*
 * Parses an install program's script resource into an InstallScript: after skipping the fixed
 * header it reads records one after another, each a 32-bit id and a 32-bit length followed by that
 * many bytes. Known ids fill the named fields, ids in the command range are appended to the
 * command list, and any other id is read and dropped.
 */
#include "install/install_script.h"

#include <cstdint>

#include "platform/byte_reader.h"

namespace veliro {
namespace {

constexpr std::int32_t kVersionRecord = 300;
constexpr std::int32_t kExecuteRecord = 313;
constexpr std::int32_t kUninstallerPathRecord = 314;
constexpr std::int32_t kUninstallerNameRecord = 315;
constexpr std::int32_t kPackageListRecord = 316;
constexpr std::int32_t kFirstCommandRecord = 400;
constexpr std::int32_t kLastCommandRecord = 499;

}  // namespace

std::optional<InstallScript> InstallScript::Parse(std::string_view resource) {
  InstallScript script;
  // A resource shorter than its header holds no records.
  if (resource.size() <= kInstallScriptHeaderBytes) return script;
  host::ByteReader reader(resource, kInstallScriptHeaderBytes);
  while (reader.remaining() > 0) {
    const std::int32_t id = reader.I32();
    const std::int32_t length = reader.I32();
    // The length is checked for a negative value before the cast, so it never turns into a huge
    // unsigned count.
    if (!reader.ok() || length < 0) return std::nullopt;
    std::string text(reader.Bytes(static_cast<std::uint32_t>(length)));
    if (!reader.ok()) return std::nullopt;
    // An empty record changes nothing: a field keeps its earlier value and no empty command is
    // added.
    if (text.empty()) continue;
    switch (id) {
      // When an id appears twice, the later record replaces the earlier text.
      case kVersionRecord: script.version = std::move(text); break;
      case kExecuteRecord: script.executeName = std::move(text); break;
      case kUninstallerPathRecord: script.uninstallerPath = std::move(text); break;
      case kUninstallerNameRecord: script.uninstallerName = std::move(text); break;
      case kPackageListRecord: script.packageListName = std::move(text); break;
      default:
        if (id >= kFirstCommandRecord && id <= kLastCommandRecord) script.commands.push_back(std::move(text));
        break;
    }
  }
  return script;
}

}  // namespace veliro
