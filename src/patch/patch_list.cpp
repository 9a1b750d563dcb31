#include "patch/patch_list.h"

#include <array>
#include <cstdio>
#include <string>

#include "base/log.h"
#include "patch/patch_command_parser.h"
#include "platform/last_error.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace veliro {

namespace {

// Far beyond any line the format carries (a path holds at most 259 characters, which UTF-8 may
// spell with up to 1036 bytes). A longer line is passed over as a whole: cutting it into pieces
// would act on a shortened path, or read the rest of the line as a command of its own.
constexpr std::size_t kMaxLineBytes = 4096;

constexpr std::array<std::string_view, 10> kArchiveNames{
    "Animations.dat", "Effects.dat", "GUI.dat",      "Levels.dat",   "Objects.dat",
    "Script.dat",     "Sounds.dat",  "Template.dat", "Textures.dat", "Trees.dat"};

constexpr std::array<std::string_view, 3> kRuntimeLibraries{
    "\\bin32\\dbghelp.dll", "\\bin32\\msvcp100.dll", "\\bin32\\msvcr100.dll"};

struct FileCloser {
  void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

bool Contains(std::string_view text, std::string_view part) noexcept {
  return text.find(part) != std::string_view::npos;
}

enum class LineRead { End, Line, OverLong };

// One line without its line break ("\n" or "\r\n"), cut at a NUL byte as the list's C text ends
// there. A line over kMaxLineBytes is read to its end and reported as over-long.
LineRead ReadLine(std::FILE* file, std::string& line) {
  line.clear();
  bool anything = false;
  bool overLong = false;
  for (int c = std::getc(file); c != EOF; c = std::getc(file)) {
    anything = true;
    if (c == '\n') break;
    if (line.size() < kMaxLineBytes) {
      line += static_cast<char>(c);
    } else {
      overLong = true;
    }
  }
  if (!anything) return LineRead::End;
  if (overLong) return LineRead::OverLong;
  if (const auto nul = line.find('\0'); nul != std::string::npos) line.resize(nul);
  if (line.ends_with('\r')) line.pop_back();
  return LineRead::Line;
}

bool HasWork(CPatchCommand& command) {
  switch (command.GetType()) {
    case CMD_FILE:
    case CMD_GZFILE: return command.NeedUpdate() != 0;
    case CMD_EXEC: return true;
    default: return false;
  }
}

}  // namespace

bool IsSkippedArchivePath(std::string_view path) noexcept {
  if (!Contains(path, ".dat")) return false;
  if (Contains(path, "Patch\\Patch_")) return true;
  for (const auto name : kArchiveNames) {
    if (Contains(path, name)) return true;
  }
  return false;
}

bool IsDisabledRuntimeLibrary(std::string_view path, std::string_view gameCode) {
  if (gameCode != "300146") return false;
  const std::string lower = host::AsciiLower(path);
  for (const auto library : kRuntimeLibraries) {
    if (Contains(lower, library)) return true;
  }
  return false;
}

BOOL CPatchList::Load(std::string_view listPath, std::uint64_t& total, const MacroTable& macros,
                      bool skipArchives, std::string_view gameCode) {
  total = 0;
  const auto hostPath = host::ToHostPath(listPath);
  if (!hostPath) return FALSE;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(hostPath->c_str(), "r"));
  if (!file) {
    host::SetLastErrorFromErrno();
    return FALSE;
  }
  std::string line;
  for (LineRead read; (read = ReadLine(file.get(), line)) != LineRead::End;) {
    if (read == LineRead::OverLong) {
      WRITE_LOG("CPatchList::Load", "A line longer than %zu bytes is skipped.", kMaxLineBytes);
      continue;
    }
    // The list is text in the system's code page; a line that is not well-formed text names no
    // file that could be matched, so it is passed over like a comment.
    if (!host::IsValidUtf8(line)) continue;
    auto command = CreatePatchListCommand(line, macros);
    if (!command) continue;
    std::string path;
    command->GetPath(path);
    if (skipArchives) {
      if (IsSkippedArchivePath(path)) continue;
    } else {
      command->SetEnabled(IsDisabledRuntimeLibrary(path, gameCode) ? 0 : 1);
    }
    if (!HasWork(*command)) continue;
    if (command->GetType() == CMD_FILE || command->GetType() == CMD_GZFILE) {
      total += command->GetTotalSize();
    }
    commands_.push_back(std::move(command));
  }
  if (std::ferror(file.get())) std::perror("Read error");
  return TRUE;
}

}  // namespace veliro
