#include "patch/patch_command_parser.h"

#include <array>
#include <utility>
#include <string>
#include <vector>

#include "base/log.h"
#include "patch/argument_reader.h"
#include "patch/command_create_shortcut.h"
#include "patch/command_del_file.h"
#include "patch/command_file.h"
#include "patch/command_gz_file.h"
#include "patch/command_mkdir.h"
#include "patch/command_rm_dir.h"
#include "patch/command_run_file.h"
#include "patch/command_set_home_page.h"
#include "patch/command_set_reg.h"
#include "patch/run_condition.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace veliro {

namespace {

// The first three fields of `text` split at any of `separators` (empty fields skipped).
std::optional<std::array<std::uint16_t, 3>> ReadThreeFields(std::string_view text,
                                                            std::string_view separators) {
  std::array<std::uint16_t, 3> fields{};
  std::size_t count = 0;
  while (count < fields.size()) {
    const auto start = text.find_first_not_of(separators);
    if (start == std::string_view::npos) return std::nullopt;
    text.remove_prefix(start);
    const auto end = text.find_first_of(separators);
    fields[count++] = static_cast<std::uint16_t>(ReadPlainDecimal(text.substr(0, end)));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end);
  }
  return fields;
}

// Compare modes from the free text after a file line's path; the options are case-sensitive.
CompareMode TimeModeOf(std::string_view options) {
  if (options.find("/nt") != std::string_view::npos) return CMP_NT;
  if (options.find("/tg") != std::string_view::npos) return CMP_TG;
  return CMP_TNE;
}

CompareMode SizeModeOf(std::string_view options) {
  if (options.find("/ns") != std::string_view::npos) return CMP_NS;
  if (options.find("/sg") != std::string_view::npos) return CMP_SG;
  return CMP_SNE;
}

// A list path joined to the install folder must stay inside it: the list comes from a server.
// Macros are expanded before the check, since an undefined one vanishes ("..%x%" is "..").
bool IsSafeListPath(const std::string& path, const MacroTable& macros) {
  if (host::IsSafeRelativePath(path) && host::IsSafeRelativePath(ExpandedMacros(path, macros))) {
    return true;
  }
  WRITE_LOG("CreatePatchListCommand", "The path leaves the install folder (%s).", path.c_str());
  return false;
}

std::string InstallFolderPath(const std::string& listPath, const MacroTable& macros) {
  return ExpandedMacros("%InstallPath%\\" + listPath, macros);
}

// "file" and, with `compressed`, "gz": date, time, size, [compressed size,] path, free text.
template <bool compressed>
std::unique_ptr<CPatchCommand> ParseFileLine(std::string_view rest, const MacroTable& macros) {
  const auto date = ReadArgument(rest);
  const auto time = ReadArgument(rest);
  const auto size = ReadArgument(rest);
  const auto compressedSize = compressed ? ReadArgument(rest) : std::optional<std::string>("");
  const auto path = ReadArgument(rest);
  if (!date || !time || !size || !compressedSize || !path) return nullptr;
  const auto listTime = ParseListTime(*date, *time);
  if (!listTime || !IsSafeListPath(*path, macros)) return nullptr;

  FileCommandPaths paths{ExpandedMacros("%InstallPath%\\Patch\\" + *path, macros),
                         InstallFolderPath(*path, macros),
                         ExpandedMacros("%InstallUrl%/" + *path, macros)};
  const std::uint64_t fileSize = ReadPlainDecimal(*size);
  if constexpr (compressed) {
    return std::make_unique<CCommandGZFile>(std::move(paths), *listTime, fileSize,
                                            ReadPlainDecimal(*compressedSize), TimeModeOf(rest),
                                            SizeModeOf(rest));
  }
  return std::make_unique<CCommandFile>(std::move(paths), *listTime, fileSize, TimeModeOf(rest),
                                        SizeModeOf(rest));
}

template <typename Command>
std::unique_ptr<CPatchCommand> ParseListPathLine(std::string_view rest, const MacroTable& macros) {
  const auto path = ReadArgument(rest);
  if (!path || !IsSafeListPath(*path, macros)) return nullptr;
  return std::make_unique<Command>(InstallFolderPath(*path, macros));
}

template <typename Command>
std::unique_ptr<CPatchCommand> ParseInstallPathCommand(std::string_view rest,
                                                       const MacroTable& macros) {
  const auto path = ReadArgument(rest);
  if (!path) return nullptr;
  return std::make_unique<Command>(ExpandedMacros(*path, macros));
}

std::unique_ptr<CPatchCommand> ParseCreateShortcut(std::string_view rest,
                                                   const MacroTable& macros) {
  const auto target = ReadArgument(rest);
  const auto link = ReadArgument(rest);
  if (!target || !link) return nullptr;
  const auto icon = ReadArgument(rest);
  std::string linkPath = ExpandedMacros(*link, macros);
  std::string iconPath = icon ? ExpandedMacros(*icon, macros) : linkPath;
  return std::make_unique<CCommandCreateShortCut>(ExpandedMacros(*target, macros),
                                                  std::move(linkPath), std::move(iconPath));
}

std::unique_ptr<CPatchCommand> ParseSetReg(std::string_view rest, const MacroTable& macros) {
  const auto path = ReadArgument(rest);
  const auto value = ReadArgument(rest);
  if (!path || !value) return nullptr;
  const auto typeWord = ReadArgument(rest);
  const DWORD type = typeWord == "DWORD" ? host::REG_DWORD : host::REG_SZ;
  return std::make_unique<CCommandSetReg>(*path, ExpandedMacros(*value, macros), type);
}

// "reg://path,TYPE,value" of a "regeq" condition.
std::unique_ptr<COption> MakeRegEqCondition(std::string_view argument, bool negate) {
  const auto firstComma = argument.find(',');
  if (firstComma == std::string_view::npos) return nullptr;
  const auto secondComma = argument.find(',', firstComma + 1);
  if (secondComma == std::string_view::npos) return nullptr;
  const std::string_view typeWord = argument.substr(firstComma + 1, secondComma - firstComma - 1);
  DWORD type = 0;
  if (host::EqualsIgnoreCase(typeWord, "REG_DWORD")) type = host::REG_DWORD;
  if (host::EqualsIgnoreCase(typeWord, "REG_SZ")) type = host::REG_SZ;
  return std::make_unique<CRegExist>(std::string(argument.substr(0, firstComma)), type,
                                     std::string(argument.substr(secondComma + 1)), negate);
}

// The part of "/test:[!]word(argument)" after "/test"; nullptr (and the earlier condition kept)
// when it does not read as a known condition.
std::unique_ptr<COption> ReadCondition(std::string_view& rest) {
  if (!rest.starts_with(':')) return nullptr;
  rest.remove_prefix(1);
  const bool negate = rest.starts_with('!');
  if (negate) rest.remove_prefix(1);
  const std::string word = ReadOption(rest);
  if (!rest.starts_with('(')) return nullptr;
  const auto close = rest.find(')');
  if (close == std::string_view::npos) return nullptr;
  const std::string_view argument = rest.substr(1, close - 1);
  rest.remove_prefix(close + 1);
  if (host::EqualsIgnoreCase(word, "exist")) {
    return std::make_unique<CFileExist>(std::string(argument), negate);
  }
  if (host::EqualsIgnoreCase(word, "regeq")) return MakeRegEqCondition(argument, negate);
  return nullptr;
}

std::unique_ptr<CPatchCommand> ParseRun(std::string_view rest, const MacroTable& macros) {
  const auto commandLine = ReadArgument(rest);
  if (!commandLine) return nullptr;
  bool wait = false;
  std::unique_ptr<COption> condition;
  for (std::string option = ReadOption(rest); !option.empty(); option = ReadOption(rest)) {
    if (host::EqualsIgnoreCase(option, "/wait")) {
      wait = true;
    } else if (host::EqualsIgnoreCase(option, "/test")) {
      if (auto read = ReadCondition(rest)) condition = std::move(read);
    }
  }
  return std::make_unique<CCommandRunFile>(ExpandedMacros(*commandLine, macros), wait,
                                           std::move(condition));
}

// "setHomePage" takes the whole argument text as written: no argument reader, no macros.
std::unique_ptr<CPatchCommand> ParseSetHomePage(std::string_view rest, const MacroTable&) {
  if (rest.empty()) return nullptr;
  return std::make_unique<CCommandSetHomePage>(std::string(rest));
}

}  // namespace

std::optional<SYSTEMTIME> ParseListTime(std::string_view date, std::string_view time) {
  const auto day = ReadThreeFields(date, "/-");
  const auto clock = ReadThreeFields(time, ":");
  if (!day || !clock) return std::nullopt;
  SYSTEMTIME result;
  result.wYear = (*day)[0];
  result.wMonth = (*day)[1];
  result.wDay = (*day)[2];
  result.wHour = (*clock)[0];
  result.wMinute = (*clock)[1];
  result.wSecond = (*clock)[2];
  return result;
}

std::unique_ptr<CPatchCommand> CreatePatchListCommand(std::string_view line,
                                                      const MacroTable& macros) {
  using Parser = std::unique_ptr<CPatchCommand> (*)(std::string_view, const MacroTable&);
  static constexpr std::pair<std::string_view, Parser> kParsers[] = {
      {"file", &ParseFileLine<false>},
      {"gz", &ParseFileLine<true>},
      {"dir", &ParseListPathLine<CCommandMkDir>},
      {"del", &ParseListPathLine<CCommandDelFile>},
      {"rmdir", &ParseListPathLine<CCommandRmDir>},
  };
  const auto [keyword, arguments] = SplitKeyword(line);
  for (const auto& [name, parse] : kParsers) {
    if (host::EqualsIgnoreCase(keyword, name)) return parse(arguments, macros);
  }
  return nullptr;
}

std::unique_ptr<CPatchCommand> CreateInstallCommand(std::string_view command,
                                                    const MacroTable& macros) {
  using Parser = std::unique_ptr<CPatchCommand> (*)(std::string_view, const MacroTable&);
  static constexpr std::pair<std::string_view, Parser> kParsers[] = {
      {"mkdir", &ParseInstallPathCommand<CCommandMkDir>},
      {"del", &ParseInstallPathCommand<CCommandDelFile>},
      {"rmdir", &ParseInstallPathCommand<CCommandRmDir>},
      {"createshortcut", &ParseCreateShortcut},
      {"setreg", &ParseSetReg},
      {"run", &ParseRun},
      {"setHomePage", &ParseSetHomePage},
  };
  const auto keywordEnd = command.find_first_of(" \t");
  const std::string_view keyword = command.substr(0, keywordEnd);
  const std::string_view rest = keywordEnd == std::string_view::npos
                                    ? std::string_view()
                                    : TrimSpacesAndTabs(command.substr(keywordEnd + 1));
  for (const auto& [name, parse] : kParsers) {
    if (host::EqualsIgnoreCase(keyword, name)) return parse(rest, macros);
  }
  return nullptr;
}

}  // namespace veliro
