// Sections of ELF program files: found in a real program, refused cleanly in damaged ones.

#include "platform/elf_sections.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/last_error.h"
#include "support/temp_folder.h"

namespace host {
namespace {

TEST(ElfSectionsTest, FindsASectionOfARealProgram) {
  std::error_code error;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
  const auto text = ReadElfSection(self, ".text");
  ASSERT_TRUE(text);
  EXPECT_FALSE(text->empty());
  EXPECT_FALSE(ReadElfSection(self, kVersionResourceSection));  // this test program has none
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
}

// Each row is a file that cannot be parsed: plain text, only the first 64 bytes, half of the
// program, or a copy whose ELF data-encoding byte (offset 5) is set to 2, meaning big endian.
// Every one must fail with ERROR_BAD_EXE_FORMAT.
TEST(ElfSectionsTest, RefusesFilesThatAreNoSoundElf) {
  std::error_code error;
  const std::string self = veliro::test::ReadHostFile(std::filesystem::read_symlink("/proc/self/exe", error));
  veliro::test::TempFolder folder;
  struct Row {
    const char* name;
    std::string content;
  } rows[] = {
      {"text", "not a program at all, only words"},
      {"header only", self.substr(0, 64)},
      {"cut before the section table", self.substr(0, self.size() / 2)},
      {"big endian", [&] { std::string c = self; c[5] = 2; return c; }()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto path = folder.Write(row.name, row.content);
    EXPECT_FALSE(ReadElfSection(path.string(), ".text"));
    EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
  }
}

}  // namespace
}  // namespace host
