#include "patch/command_run_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "base/log.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"

namespace veliro {

namespace {

constexpr std::string_view kQuietSwitch = "/q";
constexpr std::size_t kCompareBlockSize = 65536;

std::string WithoutQuietSwitch(std::string_view commandLine) {
  std::string text(commandLine);
  for (auto at = text.find(kQuietSwitch); at != std::string::npos;
       at = text.find(kQuietSwitch, at)) {
    text.erase(at, kQuietSwitch.size());
  }
  return std::string(host::TrimWhitespace(text));
}

// Whether two files hold the same bytes; false when either cannot be read.
bool SameContent(std::string_view first, std::string_view second) {
  auto a = host::File::Open(first, host::File::Mode::Read);
  auto b = a ? host::File::Open(second, host::File::Mode::Read) : std::nullopt;
  const auto size = a ? a->Size() : std::nullopt;
  if (!b || !size || b->Size() != size) return false;
  std::vector<char> blockA(kCompareBlockSize);
  std::vector<char> blockB(kCompareBlockSize);
  for (std::uint64_t offset = 0; offset < *size;) {
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(kCompareBlockSize, *size - offset));
    if (!a->ReadAt(offset, blockA.data(), count) || !b->ReadAt(offset, blockB.data(), count) ||
        std::memcmp(blockA.data(), blockB.data(), count) != 0) {
      return false;
    }
    offset += count;
  }
  return true;
}

bool HasDrive(std::string_view path) noexcept {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

}  // namespace

std::optional<std::string> PrepareSelfExtractingInstaller(std::string_view commandLine) {
  const std::string installer = WithoutQuietSwitch(commandLine);
  if (!host::GetFileSize(installer)) return std::nullopt;
  const std::string drive = HasDrive(installer) ? installer.substr(0, 2) : std::string();
  const std::string copyFolder = (drive.empty() ? std::string("C:") : drive) + "\\TempDir";
  host::CreateDirectory(copyFolder);
  const std::string copy = host::JoinWindowsPath(copyFolder, host::WindowsFileName(installer));
  // A copy left by an earlier install runs again only while it still is this installer: another
  // installer of the same name, or an older version of this one, must not run in its place.
  if (!SameContent(installer, copy) && !host::CopyFile(installer, copy, false)) {
    return std::nullopt;
  }
  const std::string extractFolder = drive.empty() ? std::string("c:\\temp") : drive + "\\temp";
  return copy + " /q /t:\"" + extractFolder + "\"";
}

int CCommandRunFile::Execute(const JobContext& /*context*/) {
  if (m_pOption && !m_pOption->Test()) return 0;
  std::string commandLine = m_strCommandLine;
  if (commandLine.find(kQuietSwitch) != std::string::npos) {
    auto prepared = PrepareSelfExtractingInstaller(commandLine);
    if (!prepared) return 0;
    commandLine = std::move(*prepared);
  }
  WRITE_LOG("CCommandRunFile::Execute", "str : %s", commandLine.c_str());
  auto process = host::CreateProcess(commandLine);
  if (!process) return static_cast<int>(host::GetLastError());
  if (m_bWait) process->Wait(host::INFINITE);
  return 0;
}

int CCommandRunFile::GetPath(std::string& path) const {
  path = m_strCommandLine;
  return 1;
}

int CCommandRunFile::NeedUpdate() { return host::PathExists(m_strCommandLine) ? 0 : 1; }

}  // namespace veliro
