#pragma once
// The registry as a durable store in the prefix: one human-readable text file per root, written
// atomically (temporary file, fsync, rename) under a file lock (format: registry_store.h). Keys and
// value names compare without regard to case and keep the case of their first creation. The
// functions keep the Windows results: ERROR_SUCCESS (0) or an error code, which is also set as the
// last error. A store file that cannot be read as one gives ERROR_BADDB to every call on its root
// and is never written over; an operation on a key that another call deleted gives
// ERROR_KEY_DELETED.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/win_types.h"

namespace host {

enum class RegistryRoot { LocalMachine, CurrentUser, ClassesRoot };

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;

// A value as stored: REG_SZ / REG_EXPAND_SZ text, REG_DWORD number, anything else raw bytes.
struct RegistryValue {
  DWORD type = REG_NONE;
  std::string text;           // REG_SZ, REG_EXPAND_SZ
  DWORD number = 0;           // REG_DWORD
  std::string bytes;          // other types

  static RegistryValue String(std::string_view value);
  static RegistryValue Dword(DWORD value);
};

// An open key. Closed (forgotten) by its destructor; holds no lock between calls, so every call
// sees what other processes wrote.
class RegistryKey {
 public:
  RegistryKey() = default;

  // Opens an existing key ("SOFTWARE\Zantor\FULLDATA"); ERROR_FILE_NOT_FOUND when it is missing.
  static DWORD Open(RegistryRoot root, std::string_view subKey, RegistryKey& out);
  // Opens a key, creating it and its missing parents.
  static DWORD Create(RegistryRoot root, std::string_view subKey, RegistryKey& out);
  // Deletes a key that has no subkeys (ERROR_ACCESS_DENIED when it has some, as Windows does).
  static DWORD DeleteKey(RegistryRoot root, std::string_view subKey);
  // Deletes a key with everything below it (for the root: its values and subkeys).
  static DWORD DeleteTree(RegistryRoot root, std::string_view subKey);

  bool IsOpen() const noexcept { return open_; }

  // The empty name is the key's default value. ERROR_FILE_NOT_FOUND when the value is missing.
  DWORD QueryValue(std::string_view name, RegistryValue& out) const;
  // Reads a REG_SZ (or REG_EXPAND_SZ) value into a buffer of `capacityBytes` bytes (UTF-16, NUL
  // included): ERROR_MORE_DATA when it does not fit, ERROR_FILE_NOT_FOUND when it is missing,
  // ERROR_INVALID_DATA for a value of another type. `out` is empty after any failure.
  DWORD QueryString(std::string_view name, std::size_t capacityBytes, std::string& out) const;
  DWORD SetValue(std::string_view name, const RegistryValue& value);
  DWORD DeleteValue(std::string_view name);

  std::vector<std::string> SubKeyNames() const;
  std::vector<std::string> ValueNames() const;

  RegistryRoot Root() const noexcept { return root_; }
  const std::string& Path() const noexcept { return path_; }

 private:
  RegistryRoot root_ = RegistryRoot::LocalMachine;
  std::string path_;
  bool open_ = false;
};

// Parses "HKLM", "HKEY_LOCAL_MACHINE", "HKCU", "HKEY_CURRENT_USER", "HKCR", "HKEY_CLASSES_ROOT"
// without regard to case.
std::optional<RegistryRoot> RegistryRootFromName(std::string_view name);

}  // namespace host
