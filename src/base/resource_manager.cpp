#include "base/resource_manager.h"

#include "base/log.h"
#include "base/message_table.h"
#include "base/launcher_folder.h"
#include "base/ui_language.h"

namespace veliro {

ResourceManager& ResourceManager::Instance() {
  static ResourceManager instance;
  return instance;
}

const char* ResourceManager::LanguageModuleName(int primaryLanguage) noexcept {
  switch (primaryLanguage & 0x3FF) {
    case LANG_CHINESE: return "resTHA.dll";
    case LANG_THAI: return "resTHI.dll";
    default: return "resSEA.dll";
  }
}

bool ResourceManager::LoadResourceByGameCode(std::string_view /*gameCode*/) {
  return LoadResourceForLanguage(UserDefaultUiPrimaryLanguage());
}

bool ResourceManager::LoadResourceForLanguage(int primaryLanguage) {
  WRITE_LOG("ResourceManager::LoadResourceByGameCode", "%d",
           primaryLanguage & 0x3FF);
  module_.reset();
  moduleText_ = nullptr;
  // Only the launcher's own folder: a module of that name in whatever folder the launcher was
  // started from must not get to run its code.
  std::optional<host::Module> loaded =
      host::Module::Load(LauncherFilePath(LanguageModuleName(primaryLanguage)));
  if (!loaded) return false;
  // A module without the text export still counts as loaded: it then has no texts at all, as a
  // module without a string table would.
  moduleText_ = loaded->Function<TextExport>("VeliroResourceText");
  module_ = std::move(loaded);
  return true;
}

std::string ResourceManager::LoadString(int id) const {
  if (module_) {
    const char* text = moduleText_ != nullptr ? moduleText_(id) : nullptr;
    return text != nullptr ? std::string(text) : std::string();
  }
  return std::string(BuiltInMessageText(id).value_or(""));
}

}  // namespace veliro
