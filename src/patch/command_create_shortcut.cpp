/*
 * Turns a shortcut command into a freedesktop desktop entry. DesktopEntryPath picks the file where
 * the link would go, DesktopEntryText builds the entry from the target, the link name and the
 * icon, and Execute writes it and marks it executable. The launcher's Windows paths are mapped to
 * host paths wherever a mapping exists.
 */
#include "patch/command_create_shortcut.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace veliro {

namespace {

constexpr std::string_view kLinkExtension = ".lnk";
constexpr std::string_view kDesktopExtension = ".desktop";

// A value of a desktop entry's string key: backslashes, line breaks and tabs escaped.
std::string EscapeValue(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '\\': escaped += "\\\\"; break;
      case '\n': escaped += "\\n"; break;
      case '\r': escaped += "\\r"; break;
      case '\t': escaped += "\\t"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

// One argument of an Exec line: always quoted, with the characters that stay special inside
// quotes escaped, and "%" doubled because Exec reads it as a field code.
std::string QuoteExecArgument(std::string_view argument) {
  std::string quoted = "\"";
  for (const char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
    if (c == '%') quoted += '%';
  }
  quoted += '"';
  return quoted;
}

std::string HostPathText(std::string_view windowsPath) {
  const auto hostPath = host::ToHostPath(windowsPath);
  // Falls back to the Windows text when ToHostPath yields no host path.
  return hostPath ? hostPath->string() : std::string(windowsPath);
}

bool IsWindowsProgram(std::string_view target) {
  const std::string lower = host::AsciiLower(target);
  return lower.ends_with(".exe") || lower.ends_with(".bat") || lower.ends_with(".com");
}

std::string ExecLine(std::string_view target) {
  const std::string program = QuoteExecArgument(HostPathText(target));
  if (!IsWindowsProgram(target)) return program;
  const char* runner = std::getenv("VELIRO_RUNNER");
  // For "C:\Game\run.exe" with VELIRO_RUNNER unset or empty, this gives env "WINEPREFIX=<prefix>"
  // "wine" "<host path of run.exe>"; any other target is only its quoted host path.
  return "env " +
         QuoteExecArgument("WINEPREFIX=" + host::DriveTable::Instance().Prefix().string()) + " " +
         QuoteExecArgument(runner && *runner ? runner : "wine") + " " + program;
}

std::string EntryName(std::string_view linkFile) {
  std::string name = host::WindowsFileName(linkFile);
  if (host::AsciiLower(name).ends_with(kLinkExtension))
    name.resize(name.size() - kLinkExtension.size());
  return name;
}

}  // namespace

int CCommand2Param::GetPath(std::string& path) const {
  // Reports the first parameter, which for a shortcut is the target, not the link file.
  path = m_strParam1;
  return 1;
}

std::string DesktopEntryPath(std::string_view linkFile) {
  std::string path(linkFile);
  // The test runs on a lower-case copy, but the original is cut, so "Game.LNK" keeps "Game" and
  // becomes "Game.desktop".
  if (host::AsciiLower(path).ends_with(kLinkExtension))
    path.resize(path.size() - kLinkExtension.size());
  return path + std::string(kDesktopExtension);
}

std::string DesktopEntryText(std::string_view target, std::string_view linkFile,
                             std::string_view icon) {
  std::string text = "[Desktop Entry]\n";
  text += "Name=" + EscapeValue(EntryName(linkFile)) + "\n";
  // The prefix test ignores case; every other target becomes an application entry.
  if (host::StartsWithIgnoreCase(target, "http://")) {
    text += "Type=Link\n";
    text += "URL=" + EscapeValue(target) + "\n";
  } else {
    text += "Type=Application\n";
    // ExecLine's quoting is escaped again as a string value, so one backslash in a path becomes
    // four in the file. One layer is undone when the value is read, the other when Exec is split
    // into arguments.
    text += "Exec=" + EscapeValue(ExecLine(target)) + "\n";
    const std::string folder = host::WindowsParentFolder(target);
    // Path= is left out when the target names no parent folder.
    if (!folder.empty()) text += "Path=" + EscapeValue(HostPathText(folder)) + "\n";
  }
  // Without an icon of its own the link names itself, which a desktop cannot show.
  if (!icon.empty() && icon != linkFile) text += "Icon=" + EscapeValue(HostPathText(icon)) + "\n";
  return text;
}

std::unique_ptr<CPatchCommand> CCommandCreateShortCut::Clone() const {
  return std::make_unique<CCommandCreateShortCut>(*this);
}

int CCommandCreateShortCut::Execute(const JobContext& /*context*/) {
  const std::string entryPath = DesktopEntryPath(LinkFile());
  // A failed write returns 0 before any permission change.
  if (!host::ReplaceFileContent(entryPath, DesktopEntryText(Target(), LinkFile(), m_strIcon))) {
    return 0;
  }
  // Desktops start only entries that are marked executable.
  if (const auto hostPath = host::ToHostPath(entryPath)) {
    // The permission step is best effort: its error is dropped and the result stays 1. When the
    // entry has no host path, the step is skipped.
    std::error_code ignored;
    std::filesystem::permissions(hostPath->string(),
                                 std::filesystem::perms::owner_exec |
                                     std::filesystem::perms::group_exec |
                                     std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add, ignored);
  }
  return 1;
}

}  // namespace veliro
