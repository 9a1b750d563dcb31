#pragma once
// The user's interface language as the launcher asks for it: a Windows primary language number,
// taken on the host from the locale environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).

#include <string_view>

namespace veliro {

inline constexpr int LANG_NEUTRAL = 0x00;
inline constexpr int LANG_CHINESE = 0x04;
inline constexpr int LANG_ENGLISH = 0x09;
inline constexpr int LANG_KOREAN = 0x12;
inline constexpr int LANG_THAI = 0x1E;

// Primary language of a locale name such as "zh_TW.UTF-8", "th", "en_US" (LANG_NEUTRAL for
// "C", "POSIX" or an unknown language).
int PrimaryLanguageFromLocale(std::string_view localeName) noexcept;
// Primary language of the user's default interface language (the low 10 bits of it).
int UserDefaultUiPrimaryLanguage();

// What the configuration appends to the page address for a primary language: "?lang=tw" for
// Chinese, "?lang=th" for Thai, nothing otherwise.
std::string_view UiUrlLanguageSuffix(int primaryLanguage) noexcept;

}  // namespace veliro
