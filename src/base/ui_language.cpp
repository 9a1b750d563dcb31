#include "base/ui_language.h"

#include <array>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/text.h"

namespace veliro {

int PrimaryLanguageFromLocale(std::string_view localeName) noexcept {
  // Only the language part matters: "zh_TW.UTF-8@x" -> "zh".
  const std::string_view language = localeName.substr(0, localeName.find_first_of("_.@-"));
  static constexpr std::array<std::pair<std::string_view, int>, 4> kLanguages{{
      {"zh", LANG_CHINESE}, {"en", LANG_ENGLISH}, {"ko", LANG_KOREAN}, {"th", LANG_THAI}}};
  for (const auto& [name, number] : kLanguages) {
    if (host::EqualsIgnoreCase(language, name)) return number;
  }
  return LANG_NEUTRAL;
}

int UserDefaultUiPrimaryLanguage() {
  // The same precedence as the C library's message catalogue lookup; LANGUAGE may list several
  // languages, the first is the user's choice.
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    const std::string_view text(value);
    return PrimaryLanguageFromLocale(text.substr(0, text.find(':')));
  }
  return LANG_NEUTRAL;
}

std::string_view UiUrlLanguageSuffix(int primaryLanguage) noexcept {
  switch (primaryLanguage & 0x3FF) {
    case LANG_CHINESE: return "?lang=tw";
    case LANG_THAI: return "?lang=th";
    default: return {};
  }
}

}  // namespace veliro
