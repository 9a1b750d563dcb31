// The install program as the demo builds it with the command-line tool: its script resource, its
// version resource and its appended archive are all found where the install job looks for them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "archive/zip_archive.h"
#include "platform/byte_reader.h"
#include "platform/pe_resources.h"
#include "platform/version_info.h"
#include "support/temp_folder.h"
#include "support/zip_fixture.h"

namespace veliro {
namespace {

namespace fs = std::filesystem;

TEST(InstallProgramTest, CommandLineBuilderWritesScriptVersionAndArchive) {
  // The build folder holds the make_install_program tool, and the test stops here when the
  // variable is unset.
  const char* binaryDir = std::getenv("VELIRO_TEST_BINARY_DIR");
  ASSERT_NE(binaryDir, nullptr);
  test::TempPrefix prefix;
  test::ZipFixture fixture;
  fixture.entries = {{.name = "Veliro/client.exe", .data = "client"}};
  const fs::path zip = prefix.driveC() / "payload.zip";
  const std::string archive = fixture.Build();
  std::ofstream(zip, std::ios::binary)
      .write(archive.data(), static_cast<std::streamsize>(archive.size()));

  const fs::path program = prefix.driveC() / "VeliroSetup.exe";
  // Paths are single-quoted because std::system hands the line to a shell, which would split a
  // path containing spaces.
  const std::string command = std::string(binaryDir) + "/tools/make_install_program '" +
                              program.string() + "' --record 316=VELIRO --record 450='MD Data' " +
                              "--file-version 1.0.0.5 --product-version 1.0.0.5 --zip '" +
                              zip.string() + "' --code-size 4096";
  ASSERT_EQ(std::system(command.c_str()), 0);

  // The path C:\VeliroSetup.exe reaches the same file the tool wrote under the prefix's drive C.
  auto resources = host::PeResources::Open("C:\\VeliroSetup.exe");
  ASSERT_TRUE(resources);
  const auto script = resources->Find("SOURCEDATA", 200);
  ASSERT_TRUE(script);
  // From offset 392, each record is a 32-bit id, a 32-bit length and that many bytes. Here that is
  // 316 then "VELIRO", then 450 then "MD Data", with nothing after.
  host::ByteReader records(*script, 392);
  EXPECT_EQ(records.I32(), 316);
  EXPECT_EQ(records.Bytes(static_cast<std::uint32_t>(records.I32())), "VELIRO");
  EXPECT_EQ(records.I32(), 450);
  EXPECT_EQ(records.Bytes(static_cast<std::uint32_t>(records.I32())), "MD Data");
  EXPECT_EQ(records.remaining(), 0u);

  const auto version = host::VersionInfo::ReadFromFile("C:\\VeliroSetup.exe");
  ASSERT_TRUE(version);
  ASSERT_TRUE(version->Fixed());
  EXPECT_EQ(version->Fixed()->fileVersionMs, 0x00010000u);
  EXPECT_EQ(version->Fixed()->fileVersionLs, 5u);
  const auto translation = version->ChooseTranslation(0x0409);
  ASSERT_TRUE(translation);
  EXPECT_EQ(version->StringValue(*translation, "ProductVersion"), "1.0.0.5");

  CZipArchive setup;
  // The zip reader opens the program itself and finds the archive appended after the code, with
  // its single entry.
  setup.Open("C:\\VeliroSetup.exe");
  ASSERT_EQ(setup.GetCount(), 1);
  EXPECT_TRUE(setup.ExtractFile(0, "C:\\Games"));
  EXPECT_EQ(test::ReadHostFile(prefix.driveC() / "Games/Veliro/client.exe"), "client");
}

}  // namespace
}  // namespace veliro
