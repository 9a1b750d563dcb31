/*
 * Turns the launcher's stored registry into a Windows registry editor file and imports it into a
 * Wine prefix. LauncherRegistryExport loads each root in kRoots through LoadRegistryStore and
 * writes a section for each key that has values, with one line per value from ValueLine.
 * ImportLauncherRegistry encodes that text as UTF-16LE behind a byte order mark, writes it into
 * the prefix folder, runs the runner's "regedit /S" on it and waits with a timeout. Once the file
 * is written, it is removed whether the import succeeded or not.
 */
#include "platform/runner_registry.h"

#include <cstdio>
#include <optional>

#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/registry_store.h"
#include "platform/text.h"

namespace host {
namespace {

// A fresh prefix takes Wine a while to make; an import that takes longer than this has hung.
constexpr DWORD kImportTimeoutMs = 120'000;
// One fixed name in PrefixFolder(), so each import overwrites a file that an earlier run left
// behind.
constexpr std::string_view kImportFileName = "veliro-import.reg";

struct ExportedRoot {
  RegistryRoot root;
  std::string_view name;
};
// Roots are exported in this order. A root whose store cannot be loaded is skipped silently.
constexpr ExportedRoot kRoots[] = {
    {RegistryRoot::LocalMachine, "HKEY_LOCAL_MACHINE"},
    {RegistryRoot::CurrentUser, "HKEY_CURRENT_USER"},
    {RegistryRoot::ClassesRoot, "HKEY_CLASSES_ROOT"},
};

// Each byte becomes two lower-case hex digits, separated by commas with none at the end: bytes 01
// FF 20 give "01,ff,20", and no bytes give "". `pair` holds two digits and the terminator.
std::string HexBytes(std::string_view bytes) {
  std::string text;
  char pair[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(bytes[i]));
    if (i != 0) text += ',';
    text += pair;
  }
  return text;
}

// A text value as the editor stores it: UTF-16LE with its terminating zero.
std::string TextBytes(std::string_view text) {
  return StringToUtf16LeBytes(Utf8ToUtf16Lossy(text)) + std::string(2, '\0');
}

// Any byte below 0x20 (tab, line breaks) makes the text not plain. UTF-8 bytes of 0x80 and above
// pass.
bool IsPlainText(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

// Escapes only backslash and quote, so a\b"c becomes "a\\b\"c". Control characters are kept out by
// the caller, which sends REG_SZ text through IsPlainText first.
std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// REG_EXPAND_SZ is always written as hex(2) bytes, never quoted. Text types are encoded as
// UTF-16LE with a two-byte terminator. A DWORD is padded to eight digits, so 255 gives
// "dword:000000ff".
std::string ValueLine(const RegistryStore::NamedValue& named) {
  const std::string name = named.name.empty() ? "@" : Quoted(named.name);
  const RegistryValue& value = named.value;
  char number[16];
  switch (value.type) {
    case REG_SZ:
      // Line breaks have no quoted form in an editor file: such text goes as its bytes.
      return name + "=" + (IsPlainText(value.text) ? Quoted(value.text) : "hex(1):" + HexBytes(TextBytes(value.text)));
    case REG_EXPAND_SZ:
      return name + "=hex(2):" + HexBytes(TextBytes(value.text));
    case REG_DWORD:
      std::snprintf(number, sizeof number, "%08x", static_cast<unsigned>(value.number));
      return name + "=dword:" + number;
    default:
      // The type number is written in hex without padding: type 3 gives hex(3), type 11 gives
      // hex(b).
      std::snprintf(number, sizeof number, "%x", static_cast<unsigned>(value.type));
      return name + "=hex(" + number + "):" + HexBytes(value.bytes);
  }
}

}  // namespace

std::string LauncherRegistryExport() {
  std::string keys;
  for (const ExportedRoot& exported : kRoots) {
    const std::optional<RegistryStore> store = LoadRegistryStore(exported.root);
    if (!store) continue;
    store->ForEachKey([&](const RegistryStore::Key& key) {
      // Keys without values are left out, and so is the root (empty path), even when it has
      // values.
      if (key.values.empty() || key.path.empty()) return;
      // Each section starts after a blank line. Lines end in CRLF. The stored path is placed after
      // the root's name.
      keys += "\r\n[" + std::string(exported.name) + "\\" + key.path + "]\r\n";
      for (const RegistryStore::NamedValue& value : key.values) keys += ValueLine(value) + "\r\n";
    });
  }
  // The header is added only when some key was written, so an empty result tells
  // ImportLauncherRegistry there is nothing to do.
  return keys.empty() ? std::string() : "Windows Registry Editor Version 5.00\r\n" + keys;
}

bool ImportLauncherRegistry(const std::filesystem::path& runner,
                            const std::vector<std::string>& environment) {
  const std::string text = LauncherRegistryExport();
  // Nothing to import counts as success, and no runner is started.
  if (text.empty()) return true;
  const std::filesystem::path file = PrefixFolder() / std::string(kImportFileName);
  const std::string bytes =
      std::string(kUtf16LeBom) + StringToUtf16LeBytes(Utf8ToUtf16Lossy(text));
  if (!ReplaceHostFileContent(file.string(), bytes)) return false;
  std::optional<Process> import = SpawnHostProgram(
      runner, {runner.string(), "regedit", "/S", ToWindowsPath(file)}, nullptr, &environment);
  bool imported = false;
  if (import) {
    // The import counts only when it ends within kImportTimeoutMs with exit code 0. On a timeout
    // or any other wait result, the process is terminated and the result is false.
    if (import->Wait(kImportTimeoutMs) == WAIT_OBJECT_0) {
      imported = import->ExitCode() == 0;
    } else {
      import->Terminate();
    }
  }
  std::error_code ignored;
  // A failed removal is ignored, so a leftover file never changes the result.
  std::filesystem::remove(file, ignored);
  return imported;
}

}  // namespace host
