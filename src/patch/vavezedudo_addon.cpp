/*
 * Binds the process-wide add-on object to a module loaded from the launcher folder. Load resolves
 * every named export into a function table. The wrappers convert UTF-8 paths to UTF-16 and call
 * through that table. Each wrapper first checks IsLoaded and returns false or nullopt when nothing
 * is bound. Release calls the module's release export, unloads it, and clears the table and the
 * stored install folder, so a later Load starts from nothing.
 */
#include "patch/vavezedudo_addon.h"

#include "platform/last_error.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace veliro {

CVAVezedudoAddOn g_VAVezedudoAddOn;

namespace {

// Looks one export up by name and reports whether it was found. The pointer is written either way.
template <typename Signature>
bool Bind(const host::Module& module, const char* name, Signature*& entry) {
  entry = module.Function<Signature>(name);
  return entry != nullptr;
}

}  // namespace

std::optional<CVAVezedudoAddOn::Exports> CVAVezedudoAddOn::BindExports(
    const host::Module& module) {
  Exports e;
  // The && chain stops at the first missing export, leaving later entries null. The partly filled
  // table is then discarded.
  const bool complete = Bind(module, "fnInitialize", e.initialize) &&
                        Bind(module, "fnSetReLinkEnable", e.setReLinkEnable) &&
                        Bind(module, "fnRelease", e.release) &&
                        Bind(module, "fnGetModifyTime", e.getModifyTime) &&
                        Bind(module, "fnGetFileSize", e.getFileSize) &&
                        Bind(module, "fnGetFileInfo", e.getFileInfo) &&
                        Bind(module, "fnUpdateFile", e.updateFile) &&
                        Bind(module, "fnUpdateFileFromSrcFile", e.updateFileFromSrcFile) &&
                        Bind(module, "fnUpdateFileFromMemFile", e.updateFileFromMemFile) &&
                        Bind(module, "fnReadFile", e.readFile) &&
                        Bind(module, "fnRemoveFile", e.removeFile) &&
                        Bind(module, "fnIsIgnoreFile", e.isIgnoreFile) &&
                        Bind(module, "fnCheckRunProcess", e.checkRunProcess);
  if (!complete) return std::nullopt;
  return e;
}

bool CVAVezedudoAddOn::Load(std::string_view launcherFolder, bool serverType) {
  // Releasing first means a failed load leaves nothing bound, rather than the previous module.
  Release();
  const std::string path = host::JoinWindowsPath(
      launcherFolder, serverType ? kAddOnFileServerType : kAddOnFileOther);
  auto module = host::Module::Load(path);
  if (!module) return false;
  auto exports = BindExports(*module);
  if (!exports) return false;   // the module is freed here; the last error names the gap
  // The module and its table are stored only after every export has resolved.
  module_ = std::move(*module);
  exports_ = *exports;
  return true;
}

bool CVAVezedudoAddOn::CheckRunProcess() const {
  // Any nonzero return from the module counts as yes.
  return IsLoaded() && exports_.checkRunProcess() != 0;
}

bool CVAVezedudoAddOn::Initialize(std::string_view installFolder,
                                  std::string_view launcherDataPath) {
  if (!IsLoaded()) return false;
  const auto folder = host::Utf8ToUtf16(installFolder);
  const auto dataPath = host::Utf8ToUtf16(launcherDataPath);
  // A path that does not convert fails with ERROR_INVALID_NAME before the module is called, and
  // installFolder_ keeps its old value.
  if (!folder || !dataPath) {
    host::SetLastError(host::ERROR_INVALID_NAME);
    return false;
  }
  // The folder is recorded before the call, so InstallFolder returns it even when the module's
  // initialize reports failure.
  installFolder_ = installFolder;
  return exports_.initialize(folder->c_str(), dataPath->c_str(), 0) != 0;
}

std::optional<AddOnFileInfo> CVAVezedudoAddOn::GetFileInfo(std::string_view path) const {
  if (!IsLoaded()) return std::nullopt;
  const auto widePath = host::Utf8ToUtf16(path);
  if (!widePath) return std::nullopt;
  // Value-initialised, so any field the module leaves unset reads as 0.
  VeliroAddOnFileInfo info{};
  if (exports_.getFileInfo(widePath->c_str(), &info) == 0) return std::nullopt;
  return AddOnFileInfo{info.size, FILETIME{info.lastWriteTime}};
}

bool CVAVezedudoAddOn::UpdateFileFromSrcFile(std::string_view targetPath,
                                             std::string_view sourcePath) const {
  if (!IsLoaded()) return false;
  const auto target = host::Utf8ToUtf16(targetPath);
  const auto source = host::Utf8ToUtf16(sourcePath);
  if (!target || !source) return false;
  return exports_.updateFileFromSrcFile(target->c_str(), source->c_str()) != 0;
}

void CVAVezedudoAddOn::Release() noexcept {
  if (!IsLoaded()) return;
  // The module's own release runs while its code is still loaded, which is why it comes before
  // Free.
  exports_.release();
  exports_ = Exports{};
  module_.Free();
  installFolder_.clear();
}

}  // namespace veliro
