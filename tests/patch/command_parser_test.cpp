// The two command languages: what each line or command string turns into.

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "patch/argument_reader.h"
#include "patch/command_create_shortcut.h"
#include "patch/command_file.h"
#include "patch/command_gz_file.h"
#include "patch/command_run_file.h"
#include "patch/command_set_reg.h"
#include "patch/macro_table.h"
#include "patch/patch_command_parser.h"
#include "patch/reg_path.h"
#include "platform/registry.h"

namespace veliro {
namespace {

MacroTable ExampleMacros() {
  MacroTable macros;
  macros.Add("InstallPath", "D:\\Games\\Veliro");
  macros.Add("InstallUrl", "http://patch.example/veliro");
  macros.Add("ProgramFiles", "C:\\Program Files");
  macros.Add("Desktop", "C:\\users\\player\\Desktop");
  macros.Add("Temp", "C:\\users\\player\\Temp\\");
  return macros;
}

std::string PathOf(const CPatchCommand& command) {
  std::string path;
  command.GetPath(path);
  return path;
}

TEST(ArgumentReader, ReadsPlainQuotedAndMissingArguments) {
  std::string_view rest = "  one\t'two words'  '' three ";
  EXPECT_EQ(ReadArgument(rest), "one");
  EXPECT_EQ(ReadArgument(rest), "two words");
  EXPECT_EQ(ReadArgument(rest), "");  // an empty quoted argument is still an argument
  EXPECT_EQ(ReadArgument(rest), "three");
  EXPECT_EQ(ReadArgument(rest), std::nullopt);

  std::string_view unclosed = "'no end";
  EXPECT_EQ(ReadArgument(unclosed), std::nullopt);
}

TEST(ArgumentReader, OptionReaderLeavesItsSeparator) {
  std::string_view rest = " /test:!regeq(x) /wait";
  EXPECT_EQ(ReadOption(rest), "/test");
  EXPECT_EQ(rest, ":!regeq(x) /wait");
}

TEST(ArgumentReader, PlainDecimalReading) {
  EXPECT_EQ(ReadPlainDecimal("1048576"), 1048576u);
  EXPECT_EQ(ReadPlainDecimal("01"), 1u);
  EXPECT_EQ(ReadPlainDecimal(""), 0u);
  EXPECT_EQ(ReadPlainDecimal("1a"), 59u);         // no check of the characters
  EXPECT_EQ(ReadPlainDecimal("4294967296"), 0u);  // wraps at 32 bits
  EXPECT_EQ(ReadPlainDecimal("4294967297"), 1u);
}

TEST(Macros, FirstValueWinsAndUndefinedMacrosVanish) {
  MacroTable macros;
  EXPECT_TRUE(macros.Add("InstallPath", "D:\\First"));
  EXPECT_FALSE(macros.Add("InstallPath", "D:\\Second"));
  macros.Add("Loop", "%Loop%");
  macros.Add("Temp", "C:\\Temp\\");

  struct Case {
    const char* text;
    const char* expanded;
  };
  const Case cases[] = {
      {"%InstallPath%\\bin", "D:\\First\\bin"},
      {"%Temp%\\setup.exe", "C:\\Temp\\\\setup.exe"},  // no normalisation of the doubled "\"
      {"%Missing%\\setup.exe", "\\setup.exe"},
      {"%Loop%x", "%Loop%x"},      // inserted values are not expanded again
      {"%installpath%", ""},       // names are case-sensitive
      {"100% sure", "100% sure"},  // a lone "%" ends the expansion
      {"a%b%c%InstallPath%", "acD:\\First"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandedMacros(c.text, macros), c.expanded) << c.text;
}

TEST(RegPath, SplitsRootKeyAndValueName) {
  const auto path = ParseRegPath("hkcu/Software/Example/Game/Ready");
  ASSERT_TRUE(path);
  EXPECT_EQ(path->root, host::RegistryRoot::CurrentUser);
  EXPECT_EQ(path->subKey, "Software\\Example\\Game");
  EXPECT_EQ(path->valueName, "Ready");
  EXPECT_EQ(ParseRegPath("HKCR/Key/")->valueName, "");
  EXPECT_FALSE(ParseRegPath("HKU/Software/x"));
  EXPECT_FALSE(ParseRegPath("HKLM"));
  EXPECT_FALSE(ParseRegPath("HKLM/NoSeparator"));
  EXPECT_TRUE(HasRegPathPrefix("REG://HKLM/x/y"));
}

TEST(PatchListLine, WorkedExample) {
  const MacroTable macros = ExampleMacros();
  const auto file =
      CreatePatchListCommand("file 2014/11/05 09:30:00 1048576 bin\\client.cfg /tg", macros);
  ASSERT_TRUE(file);
  ASSERT_EQ(file->GetType(), CMD_FILE);
  const auto& f = static_cast<const CCommandFile&>(*file);
  EXPECT_EQ(f.TargetPath(), "D:\\Games\\Veliro\\bin\\client.cfg");
  EXPECT_EQ(f.TemporaryPath(), "D:\\Games\\Veliro\\Patch\\bin\\client.cfg");
  EXPECT_EQ(f.Url(), "http://patch.example/veliro/bin\\client.cfg");
  SYSTEMTIME time;
  f.GetTime(time);
  EXPECT_EQ(FormatSystemTime(time), "2014/11/05 09:30:00");
  EXPECT_EQ(time.wMilliseconds, 0);
  EXPECT_EQ(f.GetFileSize(), 1048576u);
  EXPECT_EQ(f.GetTotalSize(), 1048576u);
  EXPECT_EQ(f.TimeCompareMode(), CMP_TG);
  EXPECT_EQ(f.SizeCompareMode(), CMP_SNE);
  EXPECT_EQ(f.IsEnabled(), 1);

  const auto gz =
      CreatePatchListCommand("gz 2014-11-05 09:30:12 5242880 1875034 data\\world.pak /ns", macros);
  ASSERT_TRUE(gz);
  ASSERT_EQ(gz->GetType(), CMD_GZFILE);
  const auto& g = static_cast<const CCommandGZFile&>(*gz);
  EXPECT_EQ(g.TargetPath(), "D:\\Games\\Veliro\\data\\world.pak");
  EXPECT_EQ(g.Url(), "http://patch.example/veliro/data\\world.pak");
  EXPECT_EQ(g.GetFileSize(), 5242880u);
  EXPECT_EQ(g.CompressedSize(), 1875034u);
  EXPECT_EQ(g.GetTotalSize(), 5242880u + 1875034u);
  EXPECT_EQ(g.TimeCompareMode(), CMP_TNE);
  EXPECT_EQ(g.SizeCompareMode(), CMP_NS);

  const auto del = CreatePatchListCommand("del bin\\old_tool.exe", macros);
  ASSERT_TRUE(del);
  EXPECT_EQ(del->GetType(), CMD_EXEC);
  EXPECT_EQ(PathOf(*del), "D:\\Games\\Veliro\\bin\\old_tool.exe");

  const auto rmdir = CreatePatchListCommand("rmdir 'data\\old maps'", macros);
  ASSERT_TRUE(rmdir);
  EXPECT_EQ(rmdir->GetType(), CMD_EXEC);
  EXPECT_EQ(PathOf(*rmdir), "D:\\Games\\Veliro\\data\\old maps");

  const auto dir = CreatePatchListCommand("dir data\\cache", macros);
  ASSERT_TRUE(dir);
  EXPECT_EQ(dir->GetType(), CMD_MKDIR);
  EXPECT_EQ(PathOf(*dir), "D:\\Games\\Veliro\\data\\cache");

  EXPECT_FALSE(
      CreatePatchListCommand("; lines whose first word is not a keyword are ignored", macros));
}

TEST(PatchListLine, EdgeCases) {
  const MacroTable macros = ExampleMacros();
  struct Case {
    const char* line;
    bool parses;
    const char* target;  // GetPath of the command
  };
  const Case cases[] = {
      {"FILE 2014/11/05 09:30:00 1 a.txt", true, "D:\\Games\\Veliro\\a.txt"},
      {"File 2014/11/05 09:30:00 1 a.txt", true, "D:\\Games\\Veliro\\a.txt"},
      {" \tfile\t2014/11/05 09:30:00 1 a.txt\r\n", true, "D:\\Games\\Veliro\\a.txt"},
      {"file 2014/11/05 09:30:00 1 'my docs\\read me.txt' /nt", true,
       "D:\\Games\\Veliro\\my docs\\read me.txt"},
      {"gz 2014/11/05 09:30:00 10 5", false, ""},    // four numbers, no path
      {"file 2014/11 09:30:00 1 a.txt", false, ""},  // a date part missing
      {"file 2014/11/05 09:30 1 a.txt", false, ""},  // a time part missing
      {"file 2014/11/05 09:30:00 1 'unclosed", false, ""},
      {"del", false, ""},
      {"", false, ""},
      {"files 2014/11/05 09:30:00 1 a.txt", false, ""},
      {"del ..\\..\\boot.ini", false, ""},  // leaves the install folder
      {"del bin\\..\\..\\x", false, ""},
      {"del ..%Undefined%\\x", false, ""},
      {"del %Temp%x", false, ""},
      {"rmdir C:\\Windows", false, ""},
      {"gz 2014/11/05 09:30:00 1 1 \\etc\\passwd", false, ""},
      {"file 2014/11/05 09:30:00 1 /etc/passwd", false, ""},
  };
  for (const auto& c : cases) {
    const auto command = CreatePatchListCommand(c.line, macros);
    EXPECT_EQ(command != nullptr, c.parses) << c.line;
    if (command && c.parses) {
      EXPECT_EQ(PathOf(*command), c.target) << c.line;
    }
  }
}

TEST(PatchListLine, CompareOptionsAreCaseSensitiveAndFoundAnywhere) {
  const MacroTable macros = ExampleMacros();
  struct Case {
    const char* options;
    CompareMode time;
    CompareMode size;
  };
  const Case cases[] = {
      {"", CMP_TNE, CMP_SNE},       {"/TG /NS", CMP_TNE, CMP_SNE},       {"/tg", CMP_TG, CMP_SNE},
      {"x/tgx/sg", CMP_TG, CMP_SG}, {"/tg /nt /sg /ns", CMP_NT, CMP_NS},
  };
  for (const auto& c : cases) {
    const auto command = CreatePatchListCommand(
        std::string("file 2014/11/05 09:30:00 1 a.txt ") + c.options, macros);
    ASSERT_TRUE(command) << c.options;
    const auto& file = static_cast<const CCommandFile&>(*command);
    EXPECT_EQ(file.TimeCompareMode(), c.time) << c.options;
    EXPECT_EQ(file.SizeCompareMode(), c.size) << c.options;
  }
}

TEST(InstallCommand, WorkedExample) {
  const MacroTable macros = ExampleMacros();
  const auto mkdir = CreateInstallCommand("mkdir '%ProgramFiles%\\Veliro Tools'", macros);
  ASSERT_TRUE(mkdir);
  EXPECT_EQ(mkdir->GetType(), CMD_MKDIR);
  EXPECT_EQ(PathOf(*mkdir), "C:\\Program Files\\Veliro Tools");
  EXPECT_TRUE(mkdir->Clone());

  const auto shortcut = CreateInstallCommand(
      "createshortcut '%InstallPath%\\Veliro.exe' '%Desktop%\\Veliro.lnk'", macros);
  ASSERT_TRUE(shortcut);
  ASSERT_EQ(shortcut->GetType(), CMD_SHORTCUT);
  const auto& link = static_cast<const CCommandCreateShortCut&>(*shortcut);
  EXPECT_EQ(link.Target(), "D:\\Games\\Veliro\\Veliro.exe");
  EXPECT_EQ(link.LinkFile(), "C:\\users\\player\\Desktop\\Veliro.lnk");
  EXPECT_EQ(link.Icon(), link.LinkFile());  // no icon: the link file argument

  const auto setPath = CreateInstallCommand(
      "setreg reg://HKCU/Software/Example/Game/InstallPath %InstallPath%", macros);
  ASSERT_TRUE(setPath);
  ASSERT_EQ(setPath->GetType(), CMD_SETREG);
  EXPECT_EQ(PathOf(*setPath), "reg://HKCU/Software/Example/Game/InstallPath");
  EXPECT_EQ(static_cast<const CCommandSetReg&>(*setPath).Value(), "D:\\Games\\Veliro");
  EXPECT_EQ(static_cast<const CCommandSetReg&>(*setPath).ValueType(), host::REG_SZ);

  const auto setReady =
      CreateInstallCommand("setreg reg://HKCU/Software/Example/Game/Ready 1 DWORD", macros);
  ASSERT_TRUE(setReady);
  EXPECT_EQ(static_cast<const CCommandSetReg&>(*setReady).ValueType(), host::REG_DWORD);

  const auto run = CreateInstallCommand(
      "run '%InstallPath%\\redist\\runtime_setup.exe /q' /wait "
      "/test:!regeq(reg://HKLM/Software/Example/Runtime/Installed,REG_DWORD,1)",
      macros);
  ASSERT_TRUE(run);
  ASSERT_EQ(run->GetType(), CMD_EXEC);
  const auto& r = static_cast<const CCommandRunFile&>(*run);
  EXPECT_EQ(PathOf(r), "D:\\Games\\Veliro\\redist\\runtime_setup.exe /q");
  EXPECT_TRUE(r.Waits());
  const auto* condition = dynamic_cast<const CRegExist*>(r.Condition());
  ASSERT_TRUE(condition);
  EXPECT_TRUE(condition->IsNegated());
  EXPECT_EQ(condition->Path(), "reg://HKLM/Software/Example/Runtime/Installed");
  EXPECT_EQ(condition->ValueType(), host::REG_DWORD);
  EXPECT_EQ(condition->Expected(), "1");
  EXPECT_FALSE(run->Clone());

  const auto home = CreateInstallCommand("setHomePage http://portal.example/?a=%b% c", macros);
  ASSERT_TRUE(home);
  EXPECT_EQ(home->GetType(), CMD_HOMEPAGE);
  EXPECT_EQ(PathOf(*home), "http://portal.example/?a=%b% c");  // taken as written
}

TEST(InstallCommand, ArgumentsAndOptions) {
  const MacroTable macros = ExampleMacros();
  struct Case {
    const char* command;
    bool parses;
  };
  const Case cases[] = {
      {"MKDIR x", true},
      {"mkdir", false},
      {"createshortcut onlyTarget", false},
      {"setreg reg://HKCU/x/y", false},  // no value
      {"run", false},
      {"setHomePage", false},
      {"copy a b", false},
      {"del '%Temp%\\x.tmp'", true},
      {" mkdir x", false},  // the keyword is the text before the first blank
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CreateInstallCommand(c.command, macros) != nullptr, c.parses) << c.command;
  }

  const auto icon =
      CreateInstallCommand("createshortcut a.exe b.lnk '%InstallPath%\\v.ico'", macros);
  EXPECT_EQ(static_cast<const CCommandCreateShortCut&>(*icon).Icon(), "D:\\Games\\Veliro\\v.ico");
  const auto typeWord = CreateInstallCommand("setreg reg://HKCU/x/y 5 QWORD", macros);
  EXPECT_EQ(static_cast<const CCommandSetReg&>(*typeWord).ValueType(), host::REG_SZ);
}

TEST(InstallCommand, RunConditions) {
  const MacroTable macros = ExampleMacros();
  auto conditionOf = [&](const char* command) -> const COption* {
    static std::unique_ptr<CPatchCommand> keep;
    keep = CreateInstallCommand(command, macros);
    return keep ? static_cast<const CCommandRunFile&>(*keep).Condition() : nullptr;
  };
  const auto* exist = dynamic_cast<const CFileExist*>(
      conditionOf("run a.exe /test:exist(reg://HKLM/Software/X/Y)"));
  ASSERT_TRUE(exist);
  EXPECT_FALSE(exist->IsNegated());
  EXPECT_EQ(exist->Path(), "reg://HKLM/Software/X/Y");

  EXPECT_FALSE(conditionOf("run a.exe /test exist(x)"));  // the colon is required
  EXPECT_FALSE(conditionOf("run a.exe /test:same(x)"));
  EXPECT_FALSE(conditionOf("run a.exe /test:exist(x"));

  const auto* unknownType = dynamic_cast<const CRegExist*>(
      conditionOf("run a.exe /test:regeq(reg://HKLM/a/b,REG_BINARY,1)"));
  ASSERT_TRUE(unknownType);
  EXPECT_EQ(unknownType->ValueType(), 0u);

  const auto* later = dynamic_cast<const CRegExist*>(conditionOf(
      "run a.exe /test:exist(reg://HKLM/a/b) /other /test:!RegEq(reg://HKLM/a/b,reg_sz,Yes)"));
  ASSERT_TRUE(later);  // a later condition replaces an earlier one
  EXPECT_TRUE(later->IsNegated());
  EXPECT_EQ(later->ValueType(), host::REG_SZ);
  EXPECT_EQ(later->Expected(), "Yes");

  const auto noWait = CreateInstallCommand("run 'a.exe /x' /WAIT", macros);
  EXPECT_TRUE(static_cast<const CCommandRunFile&>(*noWait).Waits());
}

TEST(CommandLanguages, ArbitraryTextNeverBreaksTheParsers) {
  // Lines from a server or an install program may hold anything; every one gives a command or
  // none, and never throws.
  const MacroTable macros = ExampleMacros();
  const std::string alphabet = "filegzdrmkshtun/\\:()!,'%. \t\r\n0123456789-reg:HKLMCU_DWORDexist";
  std::mt19937 random(20141105);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    const std::size_t length = random() % 60;
    for (std::size_t j = 0; j < length; ++j) text += alphabet[random() % alphabet.size()];
    static const char* const kStarts[] = {"", "file ", "gz ", "run ", "run a /test:", "setreg ",
                                          "mkdir ", "createshortcut ", "del ", "rmdir "};
    text = kStarts[random() % std::size(kStarts)] + text;
    EXPECT_NO_THROW({
      if (auto command = CreatePatchListCommand(text, macros)) {
        std::string path;
        command->GetPath(path);
      }
      CreateInstallCommand(text, macros);
    }) << text;
  }
}

}  // namespace
}  // namespace veliro
