// The launcher's registry carried into the prefix's own registry before a Windows program starts
// through the runner: the editor file it is carried in, the import before the start, and the real
// thing with Wine.

#include "platform/runner_registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using host::RegistryKey;
using host::RegistryRoot;
using host::RegistryValue;
using veliro::test::ReadHostFile;
using veliro::test::ScopedEnvironment;
using veliro::test::TempFolder;
using veliro::test::TempPrefix;

// Creates the key if needed and sets one value. On failure the ASSERTs return only from this
// helper.
void SetValue(RegistryRoot root, const std::string& key, const std::string& name, const RegistryValue& value) {
  RegistryKey opened;
  ASSERT_EQ(RegistryKey::Create(root, key, opened), host::ERROR_SUCCESS);
  ASSERT_EQ(opened.SetValue(name, value), host::ERROR_SUCCESS);
}

// Builds a value of any type directly, so texts and bytes can carry types that
// RegistryValue::String and Dword do not make.
RegistryValue Typed(DWORD type, std::string text, std::string bytes = {}) {
  RegistryValue value;
  value.type = type;
  value.text = std::move(text);
  value.bytes = std::move(bytes);
  return value;
}

TEST(RunnerRegistry, TheExportHoldsEveryKeyWithValuesInTheEditorsForm) {
  TempPrefix prefix;
  // With nothing written in any root, the export is an empty string rather than a bare header.
  EXPECT_EQ(host::LauncherRegistryExport(), "");
  SetValue(RegistryRoot::LocalMachine, "SOFTWARE\\Zantor\\Veliro", "InstallPath",
           RegistryValue::String("C:\\Zantor\\\"Veliro\""));
  SetValue(RegistryRoot::LocalMachine, "SOFTWARE\\Zantor\\Veliro", "Version", RegistryValue::Dword(0x4c4b41));
  SetValue(RegistryRoot::LocalMachine, "SOFTWARE\\Zantor\\Veliro", "", RegistryValue::String("main"));
  SetValue(RegistryRoot::CurrentUser, "Software\\Veliro", "Note", RegistryValue::String("a\nb"));
  SetValue(RegistryRoot::CurrentUser, "Software\\Veliro", "Path", Typed(host::REG_EXPAND_SZ, "%T%"));
  SetValue(RegistryRoot::CurrentUser, "Software\\Veliro", "Blob", Typed(host::REG_BINARY, "", "\x01\xff"));
  // A key with no values. It is absent from the expected export below, which lists only keys that
  // hold values.
  RegistryKey empty;
  ASSERT_EQ(RegistryKey::Create(RegistryRoot::ClassesRoot, "Empty\\Key", empty), host::ERROR_SUCCESS);

  // LocalMachine comes before CurrentUser, with full root names, CR LF line ends and a blank line
  // before each section. Quoted text doubles backslashes and escapes quotes, and the default value
  // is written as @. A DWORD has eight hex digits, expandable text is always hex(2) UTF-16 ending
  // in two zero bytes, and binary is hex(3).
  EXPECT_EQ(host::LauncherRegistryExport(),
            "Windows Registry Editor Version 5.00\r\n"
            "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zantor\\Veliro]\r\n"
            "\"InstallPath\"=\"C:\\\\Zantor\\\\\\\"Veliro\\\"\"\r\n"
            "\"Version\"=dword:004c4b41\r\n"
            "@=\"main\"\r\n"
            "\r\n[HKEY_CURRENT_USER\\Software\\Veliro]\r\n"
            // A line break has no quoted form: such text goes as UTF-16 bytes.
            "\"Note\"=hex(1):61,00,0a,00,62,00,00,00\r\n"
            "\"Path\"=hex(2):25,00,54,00,25,00,00,00\r\n"
            "\"Blob\"=hex(3):01,ff\r\n");
}

// A runner that records each call on a line of its own and keeps a copy of an imported file.
fs::path WriteRecordingRunner(const fs::path& folder) {
  // Every call appends its arguments to calls.txt. For a regedit call the script takes the third
  // argument, a Z: path, and turns it back into a host path by dropping the drive and flipping
  // backslashes, then copies that file. chmod makes the script executable.
  const fs::path runner = folder / "runner.sh";
  veliro::test::TempFolder::WriteHost(
      runner,
      "#!/bin/sh\n"
      "out=\"$(dirname \"$0\")\"\n"
      "echo \"$*\" >> \"$out/calls.txt\"\n"
      "if [ \"$1\" = regedit ]; then\n"
      "  file=$(printf '%s' \"$3\" | sed 's/^[Zz]://; s#\\\\#/#g')\n"
      "  cp \"$file\" \"$out/imported.reg\"\n"
      "fi\n");
  ::chmod(runner.c_str(), 0755);
  return runner;
}

TEST(RunnerRegistry, AWindowsProgramStartsAfterTheImportOfTheLaunchersKeys) {
  TempPrefix prefix;
  TempFolder tools;
  const fs::path runner = WriteRecordingRunner(tools.path());
  const fs::path game = prefix.Host("C:\\Veliro\\game.exe");
  fs::create_directories(game.parent_path());
  // A few bytes, so the program file exists on the prefix's C: drive.
  veliro::test::TempFolder::WriteHost(game, std::string("MZ\x90\0", 4));
  ScopedEnvironment environment;
  // Program starts go to the recording script, which receives the host path of the program
  // followed by its parameters.
  environment.Set("VELIRO_RUNNER", runner.string());

  // Starts the program through its Windows path and waits up to 10 s for it.
  auto start = [] {
    std::optional<host::Process> process = host::CreateProcess("C:\\Veliro\\game.exe -go");
    ASSERT_TRUE(process);
    EXPECT_EQ(process->Wait(10000), host::WAIT_OBJECT_0);
  };
  // Nothing to carry: the program starts at once.
  start();
  // There is only one call: with every store empty, no import runs before the program.
  EXPECT_EQ(ReadHostFile(tools.path() / "calls.txt"), game.string() + " -go\n");

  SetValue(RegistryRoot::LocalMachine, "SOFTWARE\\Zantor\\Veliro", "InstallPath",
           RegistryValue::String("C:\\Veliro"));
  // Removes the old record so the next check sees only the second start.
  fs::remove(tools.path() / "calls.txt");
  start();
  const std::string calls = ReadHostFile(tools.path() / "calls.txt");
  // regedit /S comes first and the program last, so the import is done before the start.
  EXPECT_TRUE(calls.starts_with("regedit /S ")) << calls;
  EXPECT_TRUE(calls.ends_with("\n" + game.string() + " -go\n")) << calls;
  const std::string imported = ReadHostFile(tools.path() / "imported.reg");
  // The import file is UTF-16LE behind a byte order mark, and once decoded it equals the current
  // export.
  EXPECT_EQ(imported.substr(0, 2), host::kUtf16LeBom);
  EXPECT_EQ(host::Utf16ToUtf8Lossy(host::Utf16LeBytesToString(imported.substr(2))),
            host::LauncherRegistryExport());
  // The file was the import's only: it is gone from the prefix.
  EXPECT_FALSE(fs::exists(prefix.prefix() / "veliro-import.reg"));
}

// Wine from the distribution: "wine" on PATH, else Debian's 64-bit loader.
std::optional<fs::path> FindWine() {
  if (auto wine = host::FindHostProgram("wine")) return wine;
  // wine64 on PATH is tried between the two.
  if (auto wine = host::FindHostProgram("wine64")) return wine;
  if (fs::exists("/usr/lib/wine/wine64")) return fs::path("/usr/lib/wine/wine64");
  return std::nullopt;
}

// Ends the prefix's wineserver, which outlives every Wine program and holds its pipes.
class WineServerStop {
 public:
  WineServerStop(fs::path wine, fs::path prefix) : wine_(std::move(wine)), prefix_(std::move(prefix)) {}
  ~WineServerStop() {
    // wineserver is looked for next to the wine binary, and -k stops it for this prefix, waiting
    // at most 30 s. A failed spawn is ignored.
    const fs::path server = wine_.parent_path() / "wineserver";
    // Only the prefix and a minimal PATH are passed, so the stop does not depend on the test's
    // environment.
    const std::vector<std::string> environment{"WINEPREFIX=" + prefix_.string(), "PATH=/usr/bin:/bin"};
    if (auto stop = host::SpawnHostProgram(server, {server.string(), "-k"}, nullptr, &environment)) {
      stop->Wait(30000);
    }
  }

 private:
  fs::path wine_;
  fs::path prefix_;
};

// What the prefix's own registry answers for a value, through Wine's "reg query".
std::string WineQuery(const fs::path& wine, const fs::path& prefix, const std::string& key,
                      const std::string& value, const fs::path& scratch) {
  const fs::path output = scratch / "query.txt";
  const std::vector<std::string> environment{"WINEPREFIX=" + prefix.string(), "WINEDEBUG=-all",
                                             "PATH=/usr/bin:/bin", "HOME=" + scratch.string()};
  // Goes through sh so the output can be redirected to a file, with each argument in single
  // quotes.
  const std::string script = "'" + wine.string() + "' reg query '" + key + "' /v '" + value + "' > '" +
                             output.string() + "' 2>/dev/null";
  auto query = host::SpawnHostProgram("/bin/sh", {"sh", "-c", script}, nullptr, &environment);
  // An empty string on spawn failure or after the 120 s limit makes the callers' find checks fail.
  if (!query || query->Wait(120000) != host::WAIT_OBJECT_0) return {};
  return ReadHostFile(output);
}

TEST(RunnerRegistry, AProgramRunThroughWineSeesWhatTheLauncherWrote) {
  const std::optional<fs::path> wine = FindWine();
  if (!wine) GTEST_SKIP() << "Wine is not installed (Debian package wine64): nothing runs Windows programs here";
  TempPrefix prefix;
  TempFolder scratch;
  // Declared after prefix, so it is destroyed first and the server is stopped before the prefix
  // folder is removed.
  WineServerStop stopServer(*wine, prefix.prefix());
  ScopedEnvironment environment;
  // Wine becomes the runner. WINEPREFIX is removed from this process, while the import and the
  // queries pass it themselves, and HOME points into scratch.
  environment.Set("VELIRO_RUNNER", wine->string())
      .Set("WINEPREFIX", std::nullopt)
      .Set("WINEDEBUG", "-all")
      .Set("HOME", scratch.path().string());

  SetValue(RegistryRoot::LocalMachine, "SOFTWARE\\Zantor\\Veliro", "InstallPath",
           RegistryValue::String("C:\\Zantor\\Veliro"));
  SetValue(RegistryRoot::LocalMachine, "SOFTWARE\\Zantor\\Veliro", "Version", RegistryValue::Dword(7));
  // The first import makes the prefix: Wine's own programs are then there to be started.
  const std::vector<std::string> runnerEnvironment{"WINEPREFIX=" + prefix.prefix().string(),
                                                   "WINEDEBUG=-all", "PATH=/usr/bin:/bin",
                                                   "HOME=" + scratch.path().string()};
  // Called directly with an explicit environment; on a fresh prefix this first import also creates
  // the prefix.
  ASSERT_TRUE(host::ImportLauncherRegistry(*wine, runnerEnvironment));
  EXPECT_NE(WineQuery(*wine, prefix.prefix(), "HKLM\\SOFTWARE\\Zantor\\Veliro", "InstallPath", scratch.path())
                .find("C:\\Zantor\\Veliro"),
            std::string::npos);

  // A value the launcher changes afterwards reaches the prefix when a Windows program starts.
  SetValue(RegistryRoot::LocalMachine, "SOFTWARE\\Zantor\\Veliro", "Version", RegistryValue::Dword(8));
  // Starting this program must first import the changed Version.
  std::optional<host::Process> program =
      host::CreateProcess("C:\\windows\\system32\\hostname.exe");
  ASSERT_TRUE(program) << host::GetLastError();
  ASSERT_EQ(program->Wait(120000), host::WAIT_OBJECT_0);
  // reg query prints a DWORD in hex, so 8 appears as 0x8.
  EXPECT_NE(WineQuery(*wine, prefix.prefix(), "HKLM\\SOFTWARE\\Zantor\\Veliro", "Version", scratch.path())
                .find("0x8"),
            std::string::npos);
}

}  // namespace
