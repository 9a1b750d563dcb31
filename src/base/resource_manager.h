#pragma once
// The launcher's texts and the language module that may translate them. A language module is a
// shared library named "resSEA.dll", "resTHA.dll" or "resTHI.dll" (the names stay as they are on
// every host) that exports
//
//     extern "C" const char* VeliroResourceText(int id);
//
// returning the UTF-8 text of a message number, or null when it has none. While a module is
// loaded, texts come from it alone; without one, from the program's own table.

#include <optional>
#include <string>
#include <string_view>

#include "base/launch_parameters.h"
#include "platform/module.h"

namespace veliro {

class ResourceManager {
 public:
  static ResourceManager& Instance();

  ResourceManager(const ResourceManager&) = delete;
  ResourceManager& operator=(const ResourceManager&) = delete;

  // Chooses the language module by the user's interface language and loads it from the
  // launcher's folder, releasing the one loaded before; true when it loaded. The game code is accepted and not used: the language
  // alone decides.
  bool LoadResourceByGameCode(std::string_view gameCode);
  // The same choice for a given primary language (the interface language's, in
  // LoadResourceByGameCode).
  bool LoadResourceForLanguage(int primaryLanguage);

  // The text of a message number from the loaded module, else from the program; empty when the
  // chosen source lacks the number (a module's gaps are not filled from the program).
  std::string LoadString(int id) const;

  bool HasLanguageModule() const noexcept { return module_.has_value(); }
  void ReleaseLanguageModule() noexcept {
    moduleText_ = nullptr;   // points into the module
    module_.reset();
  }

  // "resTHA.dll" for Chinese, "resTHI.dll" for Thai, "resSEA.dll" for every other language.
  static const char* LanguageModuleName(int primaryLanguage) noexcept;

  LAUNCHER_TYPE m_nLauncherType = LAUNCHER_KORU;

 private:
  ResourceManager() = default;
  using TextExport = const char*(int);

  std::optional<host::Module> module_;
  TextExport* moduleText_ = nullptr;
};

}  // namespace veliro
