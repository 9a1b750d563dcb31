/*
 * Tables the game-code predicates and the mapping from locale to language and UI suffix. Each row
 * of the first table gives, for one code, the answer of every route predicate, so a change to one
 * predicate fails on the exact code it moved. The trailing-space row checks that codes are
 * compared without trimming.
 */
#include "config/game_codes.h"

#include <gtest/gtest.h>

#include "base/ui_language.h"

namespace veliro {
namespace {

TEST(GameCodes, EachCodeSelectsItsRoutes) {
  struct Row {
    const char* code;
    bool qel, sunKeldar, packages, keepsUiVersion, refused, aster;
  };
  // 201119 is the only code here with the aster flag set. 301999 is refused even though it selects
  // no package install.
  for (const Row& row : {
           Row{"401107", true, false, true, true, false, false},
           Row{"300146", true, false, true, false, true, false},
           Row{"201107", true, false, true, false, false, false},
           Row{"201113", false, true, true, false, false, false},
           Row{"201103", false, false, true, false, false, false},
           Row{"201119", false, false, false, false, false, true},
           Row{"301999", false, false, false, false, true, false},
           Row{"", false, false, false, false, false, false},
           // Exact comparisons do not fold case or trim; the aster code ignores case.
           Row{"401107 ", false, false, false, false, false, false},
       }) {
    EXPECT_EQ(IsQelGameCode(row.code), row.qel) << row.code;
    EXPECT_EQ(IsSunKeldarGameCode(row.code), row.sunKeldar) << row.code;
    EXPECT_EQ(UsesPackageInstall(row.code), row.packages) << row.code;
    EXPECT_EQ(KeepsUiUrlVersion(row.code), row.keepsUiVersion) << row.code;
    EXPECT_EQ(IsInstallRefused(row.code), row.refused) << row.code;
    EXPECT_EQ(IsAsterGameCode(row.code), row.aster) << row.code;
  }
}

// The P2P helper and the launcher update check are on for 401107. The other codes shown turn them
// off, and an empty code never wants the helper.
TEST(GameCodes, CommandLineDecisions) {
  EXPECT_TRUE(WantsP2PHelper("401107"));
  EXPECT_FALSE(WantsP2PHelper("201107"));
  EXPECT_FALSE(WantsP2PHelper(""));
  EXPECT_TRUE(ChecksLauncherUpdate("401107"));
  EXPECT_FALSE(ChecksLauncherUpdate("300146"));
}

TEST(UiLanguage, LocaleNamesMapToPrimaryLanguages) {
  struct Row {
    const char* locale;
    int language;
    const char* suffix;
  };
  // Region and encoding parts are ignored: zh_CN still gives Chinese and the tw suffix, and
  // upper-case TH gives Thai. C, POSIX and an empty locale give LANG_NEUTRAL with no suffix.
  for (const Row& row : {Row{"zh_TW.UTF-8", LANG_CHINESE, "?lang=tw"}, Row{"zh_CN", LANG_CHINESE, "?lang=tw"},
                         Row{"zh", LANG_CHINESE, "?lang=tw"}, Row{"th_TH.UTF-8", LANG_THAI, "?lang=th"},
                         Row{"TH", LANG_THAI, "?lang=th"}, Row{"ko_KR.UTF-8", LANG_KOREAN, ""},
                         Row{"en_US@euro", LANG_ENGLISH, ""}, Row{"C", LANG_NEUTRAL, ""},
                         Row{"POSIX", LANG_NEUTRAL, ""}, Row{"", LANG_NEUTRAL, ""}}) {
    EXPECT_EQ(PrimaryLanguageFromLocale(row.locale), row.language) << row.locale;
    EXPECT_EQ(UiUrlLanguageSuffix(PrimaryLanguageFromLocale(row.locale)), row.suffix) << row.locale;
  }
  // A full language id carries the sublanguage above the low ten bits.
  EXPECT_EQ(UiUrlLanguageSuffix(0x0404), "?lang=tw");
  EXPECT_EQ(UiUrlLanguageSuffix(0x041E), "?lang=th");
}

}  // namespace
}  // namespace veliro
