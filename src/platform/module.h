#pragma once
// Loadable modules (LoadLibrary, GetProcAddress, FreeLibrary) over the host's dynamic loader:
// the patch add-on and other plug-in modules keep their Windows file names and are loaded by
// their Windows path.

#include <filesystem>
#include <optional>
#include <string_view>

namespace host {

class Module {
 public:
  Module() = default;
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;
  Module(Module&& other) noexcept;
  Module& operator=(Module&& other) noexcept;
  ~Module();  // FreeLibrary

  // Loads the module at `windowsPath`. A bare file name is looked for in the working folder,
  // then in the launcher program's own folder. A missing file fails with ERROR_MOD_NOT_FOUND
  // (126); a file the loader refuses (not a library for this machine, a missing dependency)
  // with ERROR_BAD_EXE_FORMAT (193).
  static std::optional<Module> Load(std::string_view windowsPath);

  bool IsLoaded() const noexcept { return handle_ != nullptr; }
  const std::filesystem::path& HostPath() const noexcept { return hostPath_; }

  // The address of an exported symbol; nullptr with ERROR_PROC_NOT_FOUND (127) when the module
  // has no such export.
  void* Symbol(std::string_view name) const;

  // The export as a function pointer: module.Function<int(int)>("fnInitialize").
  template <typename Signature>
  Signature* Function(std::string_view name) const {
    return reinterpret_cast<Signature*>(Symbol(name));
  }

  void Free() noexcept;

 private:
  void* handle_ = nullptr;
  std::filesystem::path hostPath_;
};

}  // namespace host
