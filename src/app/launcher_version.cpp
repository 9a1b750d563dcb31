/*
 * Reads the program's fixed file version and compares it word by word with the server's dotted
 * version.
 */
#include "app/launcher_version.h"

#include <cstdio>
#include <string>

#include "platform/version_info.h"

namespace veliro {

std::optional<FileVersionWords> ProgramFileVersion(std::string_view windowsPath) {
  const auto info = host::VersionInfo::ReadFromFile(windowsPath);
  if (!info || !info->Fixed()) return std::nullopt;
  return FileVersionWords{info->Fixed()->fileVersionMs, info->Fixed()->fileVersionLs};
}

bool IsServerVersionNewer(FileVersionWords own, std::string_view serverVersion) {
  int a = 0, b = 0, c = 0, d = 0;
  const std::string text(serverVersion);
  // sscanf stops at the first part that does not match, so "1.2.3" leaves d at 0 and gives high
  // 0x00010002 and low 0x00030000.
  std::sscanf(text.c_str(), "%d.%d.%d.%d", &a, &b, &c, &d);
  const DWORD high = (static_cast<DWORD>(a) << 16) | (static_cast<DWORD>(b) & 0xFFFF);
  const DWORD low = (static_cast<DWORD>(c) << 16) | (static_cast<DWORD>(d) & 0xFFFF);
  if (own.high != high) return own.high < high;
  return own.low < low;
}

}  // namespace veliro
