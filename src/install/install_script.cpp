#include "install/install_script.h"

#include <cstdint>

namespace veliro {
namespace {

constexpr std::int32_t kVersionRecord = 300;
constexpr std::int32_t kExecuteRecord = 313;
constexpr std::int32_t kUninstallerPathRecord = 314;
constexpr std::int32_t kUninstallerNameRecord = 315;
constexpr std::int32_t kPackageListRecord = 316;
constexpr std::int32_t kFirstCommandRecord = 400;
constexpr std::int32_t kLastCommandRecord = 499;
constexpr std::size_t kRecordHeaderBytes = 8;

std::int32_t ReadInt32(std::string_view bytes, std::size_t offset) {
  const auto byte = [&](std::size_t index) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + index]));
  };
  return static_cast<std::int32_t>(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);
}

}  // namespace

std::optional<InstallScript> InstallScript::Parse(std::string_view resource) {
  InstallScript script;
  std::size_t offset = kInstallScriptHeaderBytes;
  while (offset < resource.size()) {
    if (resource.size() - offset < kRecordHeaderBytes) return std::nullopt;
    const std::int32_t id = ReadInt32(resource, offset);
    const std::int32_t length = ReadInt32(resource, offset + 4);
    offset += kRecordHeaderBytes;
    if (length < 0 || static_cast<std::size_t>(length) > resource.size() - offset) return std::nullopt;
    std::string text(resource.substr(offset, static_cast<std::size_t>(length)));
    offset += static_cast<std::size_t>(length);
    if (text.empty()) continue;
    switch (id) {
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
