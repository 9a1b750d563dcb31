// The commands that are not file updates, and the conditions of "run".

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "patch/command_create_shortcut.h"
#include "patch/command_del_file.h"
#include "patch/command_mkdir.h"
#include "patch/command_rm_dir.h"
#include "patch/command_run_file.h"
#include "patch/command_set_home_page.h"
#include "patch/command_set_reg.h"
#include "patch/patch_command_parser.h"
#include "patch/run_condition.h"
#include "patch/system_folder_macros.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/registry.h"
#include "support/captured_log.h"
#include "patch_fixture.h"

namespace veliro {
namespace {

using host::RegistryKey;
using host::RegistryRoot;
using host::RegistryValue;

class SystemCommandTest : public test::PatchFixture {
 protected:
  int Run(std::string_view command) {
    auto parsed = CreateInstallCommand(command, macros_);
    EXPECT_TRUE(parsed) << command;
    return parsed ? parsed->Execute({}) : -1;
  }
  static std::optional<RegistryValue> Value(RegistryRoot root, std::string_view key,
                                            std::string_view name) {
    RegistryKey opened;
    if (RegistryKey::Open(root, key, opened) != host::ERROR_SUCCESS) return std::nullopt;
    RegistryValue value;
    if (opened.QueryValue(name, value) != host::ERROR_SUCCESS) return std::nullopt;
    return value;
  }
  static bool KeyExists(RegistryRoot root, std::string_view key) {
    RegistryKey opened;
    return RegistryKey::Open(root, key, opened) == host::ERROR_SUCCESS;
  }
  static void SetValue(RegistryRoot root, std::string_view key, std::string_view name,
                       const RegistryValue& value) {
    RegistryKey created;
    ASSERT_EQ(RegistryKey::Create(root, key, created), host::ERROR_SUCCESS);
    ASSERT_EQ(created.SetValue(name, value), host::ERROR_SUCCESS);
  }
};

TEST_F(SystemCommandTest, DelAndRmdirReportSuccessWhateverHappens) {
  const std::string file = PlaceFile("bin\\old.exe", "x", test::Time(2010, 1, 1, 0, 0, 0));
  host::SetFileAttributes(file, host::FILE_ATTRIBUTE_READONLY);
  CCommandDelFile del(file);
  EXPECT_EQ(del.NeedUpdate(), 1);
  EXPECT_EQ(del.Execute({}), 1);
  EXPECT_FALSE(host::PathExists(file));
  EXPECT_EQ(del.NeedUpdate(), 0);
  EXPECT_EQ(del.Execute({}), 1);  // already gone

  host::CreateDirectories(InstallPath("empty"));
  PlaceFile("full\\keep.txt", "k", test::Time(2010, 1, 1, 0, 0, 0));
  CCommandRmDir empty(InstallPath("empty"));
  CCommandRmDir full(InstallPath("full"));
  EXPECT_EQ(empty.Execute({}), 1);
  EXPECT_EQ(full.Execute({}), 1);
  EXPECT_FALSE(host::PathExists(InstallPath("empty")));
  EXPECT_TRUE(host::PathExists(InstallPath("full\\keep.txt")));
}

TEST_F(SystemCommandTest, DelAndRmdirLogWhatStaysWithTheHostsError) {
  PlaceFile("full\\keep.txt", "k", test::Time(2010, 1, 1, 0, 0, 0));
  const std::string gone = PlaceFile("gone.txt", "g", test::Time(2010, 1, 1, 0, 0, 0));
  test::CapturedLog log;
  // A folder named in a "del" stays (a file delete does not remove folders); so does a full folder.
  EXPECT_EQ(CCommandDelFile(InstallPath("full")).Execute({}), 1);
  EXPECT_EQ(CCommandRmDir(InstallPath("full")).Execute({}), 1);
  EXPECT_EQ(CCommandDelFile(gone).Execute({}), 1);
  EXPECT_EQ(CCommandDelFile(InstallPath("never-there.txt")).Execute({}), 1);
  EXPECT_TRUE(log.Contains("DeleteFile Error("));
  EXPECT_TRUE(log.Contains(") : " + InstallPath("full")));
  EXPECT_TRUE(log.Contains("RemoveDirectory Error(" + std::to_string(host::ERROR_DIR_NOT_EMPTY) + ")"));
  // What was deleted, or was never there, leaves no line.
  EXPECT_FALSE(log.Contains("gone.txt"));
  EXPECT_FALSE(log.Contains("never-there.txt"));
}

TEST_F(SystemCommandTest, MkdirMakesOneFolderLevelOrARegistryKey) {
  struct Case {
    const char* command;
    int result;
  };
  const Case cases[] = {
      {"mkdir '%InstallPath%\\Veliro Tools'", 1},
      {"mkdir %InstallPath%\\missing\\child", 1},  // nothing made, still 1
      {"mkdir reg://HKLM/Software/Example/Runtime", 1},
      {"mkdir REG://hkcu\\Software\\Example\\Game", 1},
      {"mkdir reg://HKCR/.veliro", 0},
      {"mkdir reg://HKU/x", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.command), c.result) << c.command;
  EXPECT_TRUE(host::IsDirectory(InstallPath("Veliro Tools")));
  EXPECT_FALSE(host::PathExists(InstallPath("missing")));
  EXPECT_TRUE(KeyExists(RegistryRoot::LocalMachine, "Software\\Example\\Runtime"));
  EXPECT_TRUE(KeyExists(RegistryRoot::CurrentUser, "Software\\Example\\Game"));
  EXPECT_FALSE(KeyExists(RegistryRoot::ClassesRoot, ".veliro"));
}

TEST_F(SystemCommandTest, SetregWritesTextAndNumbers) {
  EXPECT_EQ(Run("setreg reg://HKCU/Software/Example/Game/InstallPath %InstallPath%"), 1);
  EXPECT_EQ(Run("setreg reg://HKCU/Software/Example/Game/Ready 01 DWORD"), 1);
  EXPECT_EQ(Run("setreg reg://HKCR/.veliro/ VeliroFile"), 1);  // default value, below HKCR
  EXPECT_EQ(Run("setreg reg://HKU/Software/x/y 1"), 0);
  EXPECT_EQ(Run("setreg HKCU/Software/x/y 1"), 0);
  EXPECT_EQ(Run("setreg reg://HKCU/NoValueName 1"), 0);

  const auto path = Value(RegistryRoot::CurrentUser, "Software\\Example\\Game", "InstallPath");
  ASSERT_TRUE(path);
  EXPECT_EQ(path->type, host::REG_SZ);
  EXPECT_EQ(path->text, installFolder_);
  const auto ready = Value(RegistryRoot::CurrentUser, "Software\\Example\\Game", "Ready");
  ASSERT_TRUE(ready);
  EXPECT_EQ(ready->type, host::REG_DWORD);
  EXPECT_EQ(ready->number, 1u);
  const auto classDefault = Value(RegistryRoot::ClassesRoot, ".veliro", "");
  ASSERT_TRUE(classDefault);
  EXPECT_EQ(classDefault->text, "VeliroFile");
}

TEST_F(SystemCommandTest, SetHomePageNeedsTheBrowserKey) {
  const char* key = "Software\\Microsoft\\Internet Explorer\\Main";
  EXPECT_EQ(Run("setHomePage http://portal.example/"), 0);
  EXPECT_FALSE(KeyExists(RegistryRoot::CurrentUser, key));

  SetValue(RegistryRoot::CurrentUser, key, "Other", RegistryValue::String("x"));
  EXPECT_EQ(Run("setHomePage http://portal.example/"), 1);
  const auto page = Value(RegistryRoot::CurrentUser, key, "Start Page");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->text, "http://portal.example/");
}

TEST_F(SystemCommandTest, Conditions) {
  SetValue(RegistryRoot::LocalMachine, "Software\\Example\\Runtime", "Installed",
           RegistryValue::Dword(1));
  SetValue(RegistryRoot::LocalMachine, "Software\\Example\\Runtime", "Name",
           RegistryValue::String("Runtime 10"));
  SetValue(RegistryRoot::LocalMachine, "Software\\Example\\Runtime", "Long",
           RegistryValue::String(std::string(128, 'l')));  // 258 bytes with its NUL
  SetValue(RegistryRoot::LocalMachine, "Software\\Example\\Runtime", "Fits",
           RegistryValue::String(std::string(127, 'f')));  // 256 bytes
  const std::string key = "reg://HKLM/Software/Example/Runtime/";
  const std::string dword = key + "Installed,REG_DWORD,";
  PlaceFile("present.txt", "x", test::Time(2010, 1, 1, 0, 0, 0));

  struct Case {
    std::string condition;  // as written after "/test:"
    bool holds;
  };
  const Case cases[] = {
      {"exist(" + key + "Anything)", true},
      {"!exist(" + key + "Anything)", false},
      {"exist(reg://HKLM/Software/Example/Missing/x)", false},
      {"!exist(reg://HKLM/Software/Example/Missing/x)", true},
      {"exist(" + InstallPath("present.txt") + ")", false},  // no file test
      {"regeq(" + dword + "1)", true},
      {"regeq(" + dword + "01)", true},
      {"regeq(" + dword + "2)", false},
      {"!regeq(" + dword + "1)", false},
      {"regeq(" + key + "Installed,REG_SZ,1)", false},
      {"regeq(" + key + "Name,reg_sz,RUNTIME 10)", true},
      {"regeq(" + key + "Name,REG_BINARY,Runtime 10)", false},
      {"!regeq(" + key + "Name,REG_EXPAND_SZ,Runtime 10)", true},
      {"regeq(" + key + "Long,REG_SZ," + std::string(128, 'l') + ")", false},
      {"!regeq(" + key + "Long,REG_SZ," + std::string(128, 'l') + ")", true},
      {"regeq(" + key + "Fits,REG_SZ," + std::string(127, 'f') + ")", true},
      {"regeq(" + key + "Missing,REG_DWORD,0)", false},
      {"regeq(" + InstallPath("present.txt") + ",REG_SZ,x)", false},
  };
  for (const auto& c : cases) {
    auto command = CreateInstallCommand("run a.exe /test:" + c.condition, macros_);
    ASSERT_TRUE(command) << c.condition;
    const COption* condition = static_cast<const CCommandRunFile&>(*command).Condition();
    ASSERT_TRUE(condition) << c.condition;
    EXPECT_EQ(condition->Test(), c.holds) << c.condition;
  }
}

TEST_F(SystemCommandTest, RunIsSkippedWhenItsConditionFails) {
  // The program does not exist: a start would fail with its error; a skipped run returns 0.
  EXPECT_EQ(Run("run '%InstallPath%\\missing.exe' /test:exist(reg://HKLM/No/Such)"), 0);
  EXPECT_EQ(Run("run '%InstallPath%\\missing.exe' /test:!exist(reg://HKLM/No/Such)"),
            static_cast<int>(host::ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(Run("run '%InstallPath%\\missing setup.exe /q'"), 0);  // installer missing
  EXPECT_FALSE(host::PathExists("C:\\TempDir"));
}

TEST_F(SystemCommandTest, ShortcutBecomesADesktopEntry) {
  host::CreateDirectories("C:\\users\\player\\Desktop");
  EXPECT_EQ(
      Run("createshortcut '%InstallPath%\\Veliro.exe' 'C:\\users\\player\\Desktop\\Veliro.LNK' "
          "'%InstallPath%\\veliro.ico'"),
      1);
  const std::string entry = ReadFile("C:\\users\\player\\Desktop\\Veliro.desktop");
  EXPECT_NE(entry.find("[Desktop Entry]\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nName=Veliro\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("Veliro.exe"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nPath=" + prefix_.Host(installFolder_).string() + "\n"), std::string::npos)
      << entry;
  EXPECT_NE(entry.find("\nIcon=" + prefix_.Host(InstallPath("veliro.ico")).string() + "\n"),
            std::string::npos)
      << entry;

  for (const char* target : {"http://portal.example/", "HTTP://PORTAL.EXAMPLE/"}) {
    EXPECT_EQ(
        Run(std::string("createshortcut ") + target + " C:\\users\\player\\Desktop\\Portal.lnk"),
        1);
    const std::string link = ReadFile("C:\\users\\player\\Desktop\\Portal.desktop");
    EXPECT_NE(link.find("\nType=Link\nURL=" + std::string(target) + "\n"), std::string::npos)
        << link;
    EXPECT_EQ(link.find("Path="), std::string::npos) << link;  // no working folder
  }
  EXPECT_EQ(Run("createshortcut a.exe C:\\no\\such\\folder\\x.lnk"), 0);
}

TEST_F(SystemCommandTest, SystemFolderMacrosKeepTheJobsOwnValues) {
  MacroTable macros;
  macros.Add("Desktop", "D:\\Chosen");
  AddSystemFolderMacros(macros);
  EXPECT_EQ(*macros.Find("Desktop"), "D:\\Chosen");
  EXPECT_EQ(*macros.Find("ProgramFiles"), "C:\\Program Files");
  ASSERT_TRUE(macros.Find("Temp"));
  EXPECT_TRUE(macros.Find("Temp")->ends_with('\\'));
  for (const char* name : {"Programs", "Favorites", "HomePath"}) {
    EXPECT_TRUE(macros.Find(name)) << name;
  }
}

TEST(DesktopEntry, PathsAndQuoting) {
  EXPECT_EQ(DesktopEntryPath("C:\\Desktop\\Veliro.lnk"), "C:\\Desktop\\Veliro.desktop");
  EXPECT_EQ(DesktopEntryPath("C:\\Desktop\\Veliro"), "C:\\Desktop\\Veliro.desktop");
  const std::string text = DesktopEntryText("C:\\Games\\100% \"Veliro\"\\run.sh", "C:\\x.lnk", "");
  // Exec quotes the program, escapes the shell's characters and doubles "%", then the value
  // escapes its backslashes.
  EXPECT_NE(text.find("100%% \\\\\"Veliro\\\\\"/run.sh\"\n"), std::string::npos) << text;
}

TEST(DesktopEntry, LineBreaksInValuesAddNoKeys) {
  const char* injected = "\nExec=evil\r\n[Desktop Action x]\n";
  for (const std::string& target : {std::string("C:\\Games\\a") + injected + "b.exe",
                                   std::string("http://portal.example/") + injected}) {
    const std::string text =
        DesktopEntryText(target, std::string("C:\\x") + injected + ".lnk",
                         std::string("C:\\i") + injected + ".ico");
    int groups = 0;
    int execKeys = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      groups += line.starts_with('[') ? 1 : 0;
      execKeys += line.starts_with("Exec=") ? 1 : 0;
    }
    EXPECT_EQ(groups, 1) << text;
    EXPECT_EQ(execKeys, target.starts_with("http") ? 0 : 1) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace veliro
