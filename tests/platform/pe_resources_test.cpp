/*
 * Tests reading resources from program files made by the PE builder tool. It covers lookup by
 * type, by name as a number or a string, and by language, and the error codes for a file that is
 * not a program, a program with no resources, a missing type or name, and damaged or truncated
 * files. Each lookup writes the bytes to a new file, opens that file by host path, and returns
 * either the resource bytes or the last error as text, so one string compares every outcome.
 */
#include "platform/pe_resources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "platform/byte_reader.h"
#include "platform/last_error.h"
#include "support/temp_folder.h"
#include "tools/install_script_builder.h"
#include "tools/pe_builder.h"

namespace host {
namespace {

using veliro::tools::PeProgramLayout;
using veliro::tools::PeResource;

// Where the builder puts the resource section header and its file offset field.
constexpr std::size_t kResourceSectionHeader = 0x40 + 4 + 20 + 224 + 40;
// The file-offset field sits 20 bytes into the section header: 0x40 + 4 + 20 + 224 + 40 = 352,
// plus 20 gives byte 372.
constexpr std::size_t kRawOffsetField = kResourceSectionHeader + 20;

PeProgramLayout SampleLayout() {
  PeProgramLayout layout;
  layout.resources = {
      {"SOURCEDATA", 200, LANG_NEUTRAL,
       veliro::tools::BuildInstallScript({{300, "1.0.0.5", {}}, {313, "Veliro.exe", {}}})},
      {RT_VERSION, 1, 0x0409, "version bytes"},
      {"SOURCEDATA", 201, 0x0409, "english"},
      {"SOURCEDATA", 201, 0x0412, "korean"},
      {"OTHER", "NAMED", 0x0412, "named"},
  };
  layout.overlay = "PK appended archive data";
  return layout;
}

std::uint32_t LoadU32(const std::string& bytes, std::size_t offset) {
  ByteReader reader(bytes, offset);
  return reader.U32();
}

void PatchU32(std::string& bytes, std::size_t offset, std::uint32_t value) {
  StoreU32(bytes, offset, value);
}

class PeResourcesTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& bytes) {
    // The counter gives each written program its own file name, so no lookup reuses an earlier
    // file.
    const auto path = folder_.Write("program" + std::to_string(count_++) + ".exe", bytes);
    return path.string();
  }
  // The resource's bytes, or the last error of the failure as text.
  std::string Lookup(const std::string& program, const ResourceKey& type, const ResourceKey& name,
                     std::optional<std::uint16_t> language = std::nullopt) {
    auto resources = PeResources::OpenHost(Write(program));
    if (!resources) return "open error " + std::to_string(GetLastError());
    const auto data = resources->Find(type, name, language);
    return data ? *data : "find error " + std::to_string(GetLastError());
  }

  veliro::test::TempFolder folder_;
  int count_ = 0;
};

TEST_F(PeResourcesTest, FindsResourcesByNameNumberAndLanguage) {
  const std::string program = veliro::tools::BuildPeProgram(SampleLayout());
  const std::string script = SampleLayout().resources[0].data;
  struct Case {
    ResourceKey type;
    ResourceKey name;
    std::optional<std::uint16_t> language;
    std::string expected;
  };
  // An absent type fails with 1813, and an absent name under an existing type fails with 1814, for
  // number and string names alike. The last case asks for a string name where only the number 1
  // exists.
  const Case cases[] = {
      {"SOURCEDATA", 200, std::nullopt, script},
      {"sourcedata", 200, std::nullopt, script},  // names compare without regard to case
      {RT_VERSION, 1, 0x0400, "version bytes"},   // no such language: the first one listed
      {"SOURCEDATA", 201, 0x0412, "korean"},
      {"SOURCEDATA", 201, std::nullopt, "english"},
      {"OTHER", "named", 0x0409, "named"},
      {"MISSING", 200, std::nullopt, "find error 1813"},
      {"SOURCEDATA", 202, std::nullopt, "find error 1814"},
      {RT_VERSION, "SOURCEDATA", std::nullopt, "find error 1814"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Lookup(program, c.type, c.name, c.language), c.expected);
  }
}

TEST_F(PeResourcesTest, FilesThatAreNotProgramsOrHaveNoResources) {
  EXPECT_EQ(Lookup("just some text, not a program", "SOURCEDATA", 200), "open error 193");
  // A program built from an empty layout opens, but it has no resources, which Find reports as
  // 1812.
  EXPECT_EQ(Lookup(veliro::tools::BuildPeProgram({}), "SOURCEDATA", 200), "find error 1812");
  EXPECT_FALSE(PeResources::OpenHost((folder_.path() / "missing.exe").string()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(PeResourcesTest, DamagedProgramsFailCleanly) {
  const std::string good = veliro::tools::BuildPeProgram(SampleLayout());
  // The resource section's file offset, read from the built header, is where the directory tree
  // starts.
  const std::uint32_t resources = LoadU32(good, kRawOffsetField);
  // The root directory header takes 16 bytes, and the two string-named types come first at 8 bytes
  // each, so this is the first numbered type's entry; the +4 below is its offset field.
  const std::size_t firstNumberedType = resources + 16 + 2 * 8;  // after "OTHER" and "SOURCEDATA"
  struct Case {
    const char* what;
    std::size_t offset;
    std::uint32_t value;
    std::string expected;
  };
  // Each case overwrites one 32-bit field. 0x3C holds the PE header's offset, and 0x46 is the
  // section count, here set to 0xFFFF. A tree offset of 0x80000000 points to a subdirectory at
  // offset 0, which is the root itself. Damage in the headers fails at open with 193, and damage
  // inside the tree fails at Find.
  const Case cases[] = {
      {"PE header past the end", 0x3C, 0x7FFFFFF0, "open error 193"},
      {"section data past the end", kRawOffsetField, 0xFFFFFF00, "open error 193"},
      {"section count past the end", 0x46, 0x0000FFFF, "open error 193"},
      {"type entry loops back to the root", firstNumberedType + 4, 0x80000000, "find error 193"},
      {"subdirectory past the section", firstNumberedType + 4, 0x8FFFFFF0, "find error 193"},
      {"directory entry count past the section", resources + 12, 0xFFFFFFFF, "find error 193"},
      {"name string past the section", resources + 16, 0xFFFFFFF0, "find error 193"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string damaged = good;
    PatchU32(damaged, c.offset, c.value);
    EXPECT_EQ(Lookup(damaged, RT_VERSION, RT_VERSION), c.expected);
  }

  // A data entry whose address lies outside every section.
  std::string damaged = good;
  const std::string marker = "version bytes";
  // Finds the data entry for "version bytes" as the record whose size field equals the marker's
  // length and whose code page is 0, then moves its first field, the data address, outside every
  // section.
  for (std::size_t at = resources; at + 16 <= damaged.size(); at += 4) {
    if (LoadU32(damaged, at + 4) == marker.size() && LoadU32(damaged, at + 8) == 0) {
      PatchU32(damaged, at, 0x7FFF0000);
      break;
    }
  }
  EXPECT_EQ(Lookup(damaged, RT_VERSION, 1), "find error 193");
}

// Every truncation and single-byte corruption of a program gives either the right bytes or a
// failure; run under the sanitizers in CI.
TEST_F(PeResourcesTest, TruncatedAndCorruptedProgramsNeverReadPastTheFile) {
  PeProgramLayout layout = SampleLayout();
  // Without the overlay, every cut and every flipped byte below falls inside the built program
  // itself.
  layout.overlay.clear();
  const std::string good = veliro::tools::BuildPeProgram(layout);
  const std::string script = layout.resources[0].data;
  const std::uint32_t resources = LoadU32(good, kRawOffsetField);
  // A step of 7 bytes keeps the number of runs down. Each cut must return either the script or an
  // error, never other bytes.
  for (std::size_t cut = 0; cut < good.size(); cut += 7) {
    const std::string result = Lookup(good.substr(0, cut), "SOURCEDATA", 200);
    EXPECT_TRUE(result == script || result.find("error") != std::string::npos) << cut;
  }
  const auto corruptions = [&](std::size_t from, std::size_t to) {
    for (std::size_t at = from; at < to; ++at) {
      std::string damaged = good;
      damaged[at] = static_cast<char>(damaged[at] ^ 0xFF);
      // The result is ignored here: each flip in the headers and in the first 0x100 bytes of the
      // resource tree only has to finish without reading outside the file, which the sanitizers
      // check.
      Lookup(damaged, "SOURCEDATA", 201, 0x0412);
    }
  };
  corruptions(0, kRawOffsetField + 4);
  corruptions(resources, resources + 0x100);
}

}  // namespace
}  // namespace host
