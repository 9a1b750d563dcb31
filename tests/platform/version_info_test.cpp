/*
 * Tests version-resource parsing on resources built in memory and inside a built program file. It
 * covers the fixed version words, the translation list, string lookup per translation, choosing a
 * translation for a user language, and damaged input that must fail or parse without reading past
 * the data or looping.
 */
#include "platform/version_info.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/byte_reader.h"
#include "platform/last_error.h"
#include "support/temp_folder.h"
#include "tools/pe_builder.h"
#include "tools/version_resource_builder.h"

namespace host {
namespace {

using veliro::tools::VersionResourceContent;
using veliro::tools::VersionStringTable;

// Two string tables that differ in language, codepage and keys; the second has an empty Comments
// value and no FileVersion, so present-but-empty and absent can both be checked.
VersionResourceContent SampleContent() {
  VersionResourceContent content;
  std::tie(content.fileVersionMs, content.fileVersionLs) = veliro::tools::VersionWords("1.0.0.5");
  std::tie(content.productVersionMs, content.productVersionLs) =
      veliro::tools::VersionWords("2.3.4.5");
  content.tables = {
      {0x0409, 1200, {{"ProductVersion", "2.3.4.5"}, {"FileVersion", "1.0.0.5"}}},
      {0x0412, 949, {{"ProductVersion", "2.3.4.5 KR"}, {"Comments", ""}}},
  };
  return content;
}

TEST(VersionInfoTest, ReadsFixedInformationTranslationsAndStrings) {
  const auto info = VersionInfo::Parse(veliro::tools::BuildVersionResource(SampleContent()));
  ASSERT_TRUE(info);
  ASSERT_TRUE(info->Fixed());
  EXPECT_EQ(info->Fixed()->fileVersionMs, 0x00010000u);
  EXPECT_EQ(info->Fixed()->fileVersionLs, 0x00000005u);
  EXPECT_EQ(info->Fixed()->productVersionMs, 0x00020003u);
  EXPECT_EQ(info->Fixed()->productVersionLs, 0x00040005u);
  // Translations come back in the order their tables were built.
  EXPECT_EQ(info->Translations(), (std::vector<VersionTranslation>{{0x0409, 1200}, {0x0412, 949}}));

  EXPECT_EQ(info->StringValue({0x0409, 1200}, "ProductVersion"), "2.3.4.5");
  // Key lookup ignores case, so "fileversion" finds FileVersion.
  EXPECT_EQ(info->StringValue({0x0409, 1200}, "fileversion"), "1.0.0.5");
  EXPECT_EQ(info->StringValue({0x0412, 949}, "ProductVersion"), "2.3.4.5 KR");
  // An empty value is returned as "", which differs from the nullopt given for a key the table
  // lacks.
  EXPECT_EQ(info->StringValue({0x0412, 949}, "Comments"), "");
  EXPECT_EQ(info->StringValue({0x0412, 949}, "FileVersion"), std::nullopt);
  // A translation that is not in the resource yields nullopt, not a fallback table.
  EXPECT_EQ(info->StringValue({0x0407, 1252}, "ProductVersion"), std::nullopt);
}

TEST(VersionInfoTest, ChoosesTheTranslationForTheUsersLanguage) {
  struct Case {
    std::vector<std::uint16_t> languages;
    std::uint16_t user;
    std::optional<std::uint16_t> chosen;
  };
  // Preference runs from the user's exact language down to the first table. Example: user 0x0409
  // with 0x0412 and 0x0809 has no exact match, but 0x0809 shares the low byte 0x09, so it wins
  // over the first entry.
  const Case cases[] = {
      {{0x0412, 0x0409}, 0x0412, 0x0412},          // the user's own language
      {{0x0412, 0x0809}, 0x0409, 0x0809},          // same low byte
      {{0x0412, 0x0000, 0x0409}, 0x0407, 0x0000},  // neutral before English
      {{0x0412, 0x0400}, 0x0407, 0x0400},          // low byte 0
      {{0x0412, 0x0409}, 0x0407, 0x0409},          // English
      {{0x0412, 0x0411}, 0x0407, 0x0412},          // else the first
      {{}, 0x0407, std::nullopt},
  };
  for (const Case& c : cases) {
    VersionResourceContent content;
    // Every table gets codepage 1200 and no strings, so only the language decides the choice.
    for (const std::uint16_t language : c.languages) content.tables.push_back({language, 1200, {}});
    const auto info = VersionInfo::Parse(veliro::tools::BuildVersionResource(content));
    ASSERT_TRUE(info);
    const auto chosen = info->ChooseTranslation(c.user);
    EXPECT_EQ(chosen ? std::optional<std::uint16_t>(chosen->language) : std::nullopt, c.chosen)
        << "user " << c.user;
  }
}

TEST(VersionInfoTest, ReadsTheVersionResourceOfAProgramFile) {
  veliro::test::TempPrefix prefix;
  veliro::tools::PeProgramLayout layout;
  layout.resources = {
      {RT_VERSION, 1, 0x0409, veliro::tools::BuildVersionResource(SampleContent())}};
  const std::string program = veliro::tools::BuildPeProgram(layout);
  std::ofstream(prefix.driveC() / "launcher.exe", std::ios::binary)
      .write(program.data(), static_cast<std::streamsize>(program.size()));

  const auto info = VersionInfo::ReadFromFile("C:\\launcher.exe");
  ASSERT_TRUE(info);
  ASSERT_TRUE(info->Fixed());
  EXPECT_EQ(info->Fixed()->fileVersionLs, 5u);

  // A program with no resources makes ReadFromFile fail and set ERROR_RESOURCE_DATA_NOT_FOUND.
  const std::string bare = veliro::tools::BuildPeProgram({});
  std::ofstream(prefix.driveC() / "bare.exe", std::ios::binary)
      .write(bare.data(), static_cast<std::streamsize>(bare.size()));
  EXPECT_FALSE(VersionInfo::ReadFromFile("C:\\bare.exe"));
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
}

TEST(VersionInfoTest, DamagedResourcesFailCleanly) {
  const std::string good = veliro::tools::BuildVersionResource(SampleContent());
  struct Case {
    const char* what;
    std::size_t offset;
    std::uint16_t value;
  };
  // Block lengths that overrun their parent, or are too short to make progress.
  const Case cases[] = {
      {"root longer than the data", 0, 0xFFFF},
      {"root shorter than its header", 0, 4},
  };
  for (const Case& c : cases) {
    std::string damaged = good;
    // Offset 0 holds the root block's length, per the case descriptions.
    StoreU16(damaged, c.offset, c.value);
    EXPECT_FALSE(VersionInfo::Parse(damaged)) << c.what;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  }
  // Bytes that are not a resource block at all are rejected.
  EXPECT_FALSE(VersionInfo::Parse("VS_VERSION_INFO"));

  // Every truncation and every two-byte field set to 0, 1 or 0xFFFF parses or fails; none reads
  // past the data or loops.
  for (std::size_t cut = 0; cut < good.size(); ++cut) VersionInfo::Parse(good.substr(0, cut));
  for (std::size_t at = 0; at + 2 <= good.size(); at += 2) {
    for (const std::uint16_t value : {0x0000, 0x0001, 0xFFFF}) {
      std::string damaged = good;
      StoreU16(damaged, at, value);
      // Where damaged data still parses, a string lookup also runs on the damaged tree.
      if (const auto info = VersionInfo::Parse(damaged)) {
        info->StringValue({0x0409, 1200}, "ProductVersion");
      }
    }
  }
}

}  // namespace
}  // namespace host
