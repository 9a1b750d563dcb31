#include "platform/registry.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/paths.h"
#include "platform/registry_store.h"
#include "platform/text.h"

namespace host {
namespace {

struct RootFile {
  std::string_view fileName;
  std::string_view title;
};

// Our own names, so that a Wine prefix used as the launcher's prefix keeps its own registry files
// untouched.
RootFile FileOf(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::CurrentUser:
      return {"veliro-user.reg", "HKEY_CURRENT_USER"};
    case RegistryRoot::ClassesRoot:
      return {"veliro-classes.reg", "HKEY_CLASSES_ROOT"};
    case RegistryRoot::LocalMachine:
      break;
  }
  return {"veliro-machine.reg", "HKEY_LOCAL_MACHINE"};
}

std::filesystem::path StorePath(RegistryRoot root) {
  return PrefixFolder() / std::string(FileOf(root).fileName);
}

DWORD Result(DWORD code) {
  SetLastError(code);
  return code;
}

// The root's store as it is on disk now; a missing file is an empty store. Sets the error code
// (ERROR_BADDB for a file that is not a store) and returns nullopt on failure.
std::optional<RegistryStore> LoadStore(RegistryRoot root, DWORD& error) {
  const auto path = StorePath(root);
  std::error_code ignored;
  if (!std::filesystem::exists(path, ignored)) return RegistryStore();
  const auto content = ReadWholeHostFile(path.string());
  if (!content) {
    error = GetLastError();
    return std::nullopt;
  }
  auto store = RegistryStore::Parse(*content);
  if (!store) error = ERROR_BADDB;
  return store;
}

// The store of an open key that still exists; nullopt with the last error set otherwise.
std::optional<RegistryStore> LoadOpenKeyStore(bool open, RegistryRoot root,
                                              const std::string& path) {
  if (!open) {
    SetLastError(ERROR_INVALID_HANDLE);
    return std::nullopt;
  }
  DWORD error = ERROR_SUCCESS;
  auto store = LoadStore(root, error);
  if (!store) {
    SetLastError(error);
    return std::nullopt;
  }
  if (store->Find(path) == nullptr) {
    SetLastError(ERROR_KEY_DELETED);
    return std::nullopt;
  }
  return store;
}

// Runs one change on the root's store under the store's lock and writes the result back when the
// change succeeds. A damaged store is left exactly as it is: no change is written over it.
DWORD ChangeStore(RegistryRoot root, const std::function<DWORD(RegistryStore&)>& change) {
  const auto folder = PrefixFolder();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return Result(ErrorFromErrno(error.value()));
  auto lock = FileLock::Acquire(StorePath(root));
  if (!lock) return Result(GetLastError());
  const auto content = lock->ReadContent();
  if (!content) return Result(GetLastError());
  auto store = RegistryStore::Parse(*content);
  if (!store) return Result(ERROR_BADDB);
  if (const DWORD code = change(*store); code != ERROR_SUCCESS) return Result(code);
  const std::string serialized = store->Serialize(FileOf(root).title);
  // Creating a key that exists changes nothing; the file is then left alone.
  if (serialized != *content && !lock->ReplaceContent(serialized)) return Result(GetLastError());
  return Result(ERROR_SUCCESS);
}

}  // namespace

std::optional<RegistryStore> LoadRegistryStore(RegistryRoot root) {
  DWORD error = ERROR_SUCCESS;
  std::optional<RegistryStore> store = LoadStore(root, error);
  if (!store) SetLastError(error);
  return store;
}

RegistryValue RegistryValue::String(std::string_view value) {
  RegistryValue result;
  result.type = REG_SZ;
  result.text = value;
  return result;
}

RegistryValue RegistryValue::Dword(DWORD value) {
  RegistryValue result;
  result.type = REG_DWORD;
  result.number = value;
  return result;
}

DWORD RegistryKey::Open(RegistryRoot root, std::string_view subKey, RegistryKey& out) {
  DWORD error = ERROR_SUCCESS;
  const auto store = LoadStore(root, error);
  if (!store) return Result(error);
  const auto* key = store->Find(subKey);
  if (key == nullptr) return Result(ERROR_FILE_NOT_FOUND);
  out.root_ = root;
  out.path_ = key->path;
  out.open_ = true;
  return Result(ERROR_SUCCESS);
}

DWORD RegistryKey::Create(RegistryRoot root, std::string_view subKey, RegistryKey& out) {
  std::string path;
  const DWORD code = ChangeStore(root, [&](RegistryStore& store) {
    path = store.Create(subKey).path;
    return ERROR_SUCCESS;
  });
  if (code == ERROR_SUCCESS) {
    out.root_ = root;
    out.path_ = std::move(path);
    out.open_ = true;
  }
  return code;
}

DWORD RegistryKey::DeleteKey(RegistryRoot root, std::string_view subKey) {
  return ChangeStore(root, [&](RegistryStore& store) {
    const auto* key = store.Find(subKey);
    if (key == nullptr) return ERROR_FILE_NOT_FOUND;
    // The root cannot go, and a key with subkeys is refused rather than emptied by surprise.
    if (key->path.empty() || store.HasSubKeys(subKey)) return ERROR_ACCESS_DENIED;
    store.RemoveTree(subKey);
    return ERROR_SUCCESS;
  });
}

DWORD RegistryKey::DeleteTree(RegistryRoot root, std::string_view subKey) {
  return ChangeStore(root, [&](RegistryStore& store) {
    if (store.Find(subKey) == nullptr) return ERROR_FILE_NOT_FOUND;
    store.RemoveTree(subKey);
    return ERROR_SUCCESS;
  });
}

DWORD RegistryKey::QueryValue(std::string_view name, RegistryValue& out) const {
  const auto store = LoadOpenKeyStore(open_, root_, path_);
  if (!store) return GetLastError();
  const auto* value = RegistryStore::FindValue(*store->Find(path_), name);
  if (value == nullptr) return Result(ERROR_FILE_NOT_FOUND);
  out = value->value;
  return Result(ERROR_SUCCESS);
}

DWORD RegistryKey::QueryString(std::string_view name, std::size_t capacityBytes,
                               std::string& out) const {
  out.clear();
  RegistryValue value;
  if (const DWORD code = QueryValue(name, value); code != ERROR_SUCCESS) return code;
  // A number or bytes read as text would hand garbage to a caller that wants a path.
  if (value.type != REG_SZ && value.type != REG_EXPAND_SZ) return Result(ERROR_INVALID_DATA);
  const std::size_t neededBytes = (Utf16Length(value.text) + 1) * sizeof(char16_t);
  if (neededBytes > capacityBytes) return Result(ERROR_MORE_DATA);
  out = std::move(value.text);
  return Result(ERROR_SUCCESS);
}

DWORD RegistryKey::SetValue(std::string_view name, const RegistryValue& value) {
  if (!open_) return Result(ERROR_INVALID_HANDLE);
  return ChangeStore(root_, [&](RegistryStore& store) {
    auto* key = store.Find(path_);
    if (key == nullptr) return ERROR_KEY_DELETED;
    if (auto* existing = RegistryStore::FindValue(*key, name)) {
      existing->value = value;  // the name keeps the case it was first set with
    } else {
      key->values.push_back({std::string(name), value});
    }
    return ERROR_SUCCESS;
  });
}

DWORD RegistryKey::DeleteValue(std::string_view name) {
  if (!open_) return Result(ERROR_INVALID_HANDLE);
  return ChangeStore(root_, [&](RegistryStore& store) {
    auto* key = store.Find(path_);
    if (key == nullptr) return ERROR_KEY_DELETED;
    const auto it = std::find_if(key->values.begin(), key->values.end(), [&](const auto& v) {
      return EqualsIgnoreCase(v.name, name);
    });
    if (it == key->values.end()) return ERROR_FILE_NOT_FOUND;
    key->values.erase(it);
    return ERROR_SUCCESS;
  });
}

std::vector<std::string> RegistryKey::SubKeyNames() const {
  const auto store = LoadOpenKeyStore(open_, root_, path_);
  return store ? store->SubKeyNames(path_) : std::vector<std::string>();
}

std::vector<std::string> RegistryKey::ValueNames() const {
  std::vector<std::string> names;
  if (const auto store = LoadOpenKeyStore(open_, root_, path_)) {
    for (const auto& value : store->Find(path_)->values) names.push_back(value.name);
  }
  return names;
}

std::optional<RegistryRoot> RegistryRootFromName(std::string_view name) {
  if (EqualsIgnoreCase(name, "HKLM") || EqualsIgnoreCase(name, "HKEY_LOCAL_MACHINE")) {
    return RegistryRoot::LocalMachine;
  }
  if (EqualsIgnoreCase(name, "HKCU") || EqualsIgnoreCase(name, "HKEY_CURRENT_USER")) {
    return RegistryRoot::CurrentUser;
  }
  if (EqualsIgnoreCase(name, "HKCR") || EqualsIgnoreCase(name, "HKEY_CLASSES_ROOT")) {
    return RegistryRoot::ClassesRoot;
  }
  return std::nullopt;
}

}  // namespace host
