#pragma once
// The patch add-on module of the games whose files live in the module's own store, and the
// patch engine's one binding to it (g_VAVezedudoAddOn). Used from the patch job's thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "patch/addon_module_api.h"
#include "platform/module.h"
#include "platform/win_types.h"

namespace veliro {

inline constexpr std::string_view kAddOnFileServerType = "VAVezedudoVELIRO.dll";
inline constexpr std::string_view kAddOnFileOther = "VAVezedudoQEL.dll";

// What the patch commands need of a file in the store.
struct AddOnFileInfo {
  std::uint64_t size = 0;
  FILETIME lastWrite;
};

class CVAVezedudoAddOn {
 public:
  CVAVezedudoAddOn() = default;
  CVAVezedudoAddOn(const CVAVezedudoAddOn&) = delete;
  CVAVezedudoAddOn& operator=(const CVAVezedudoAddOn&) = delete;
  // Does not call fnRelease: at process exit the module's own objects may already be gone. The
  // patch job releases the module itself.
  ~CVAVezedudoAddOn() = default;

  // Loads "VAVezedudoVELIRO.dll" (serverType) or "VAVezedudoQEL.dll" from `launcherFolder` and
  // binds every export. False, with nothing loaded, when the file does not load or an export is
  // missing (the last error says which: ERROR_MOD_NOT_FOUND, ERROR_PROC_NOT_FOUND, ...).
  // A module that is loaded already is released first.
  bool Load(std::string_view launcherFolder, bool serverType);
  bool IsLoaded() const noexcept { return module_.IsLoaded(); }

  // False when no module is loaded, as for a module that says no.
  bool CheckRunProcess() const;
  bool Initialize(std::string_view installFolder, std::string_view launcherDataPath);
  std::optional<AddOnFileInfo> GetFileInfo(std::string_view path) const;
  bool UpdateFileFromSrcFile(std::string_view targetPath, std::string_view sourcePath) const;

  // Calls fnRelease and unloads the module; nothing when none is loaded.
  void Release() noexcept;

  const std::string& InstallFolder() const noexcept { return installFolder_; }

 private:
  struct Exports {
    VeliroFnInitialize* initialize = nullptr;
    VeliroFnSetReLinkEnable* setReLinkEnable = nullptr;
    VeliroFnRelease* release = nullptr;
    VeliroFnGetModifyTime* getModifyTime = nullptr;
    VeliroFnGetFileSize* getFileSize = nullptr;
    VeliroFnGetFileInfo* getFileInfo = nullptr;
    VeliroFnUpdateFile* updateFile = nullptr;
    VeliroFnUpdateFileFromSrcFile* updateFileFromSrcFile = nullptr;
    VeliroFnUpdateFileFromMemFile* updateFileFromMemFile = nullptr;
    VeliroFnReadFile* readFile = nullptr;
    VeliroFnRemoveFile* removeFile = nullptr;
    VeliroFnIsIgnoreFile* isIgnoreFile = nullptr;
    VeliroFnCheckRunProcess* checkRunProcess = nullptr;
  };
  static std::optional<Exports> BindExports(const host::Module& module);

  host::Module module_;
  Exports exports_;
  std::string installFolder_;
};

// The process-wide binding; the patch job loads and releases it, the file commands ask it.
extern CVAVezedudoAddOn g_VAVezedudoAddOn;

}  // namespace veliro
