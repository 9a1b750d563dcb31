// The machine description of fault logs and the version values of program files.

#include "diag/system_information.h"

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "platform/registry.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"
#include "tools/pe_builder.h"
#include "tools/version_resource_builder.h"

namespace veliro {
namespace {

namespace si = system_information;

// The same registry version maps to different names by NT version: "4.09.00.0904" reads 11.0 on
// 6.1, 10.0 on 6.0, and 9.0c on 5.1 or when the version is unknown. A version the table does not
// know yields the bare "DirectX " prefix.
TEST(SystemInformationTest, NamesDirectXByItsVersionAndTheWindowsVersion) {
  const si::NtVersion windows7{6, 1}, vista{6, 0}, xp{5, 1};
  struct Row {
    const char* version;
    std::optional<si::NtVersion> nt;
    const char* text;
  } rows[] = {
      {"4.09.00.0904", windows7, "DirectX 11.0"},
      {"4.09.00.0904", vista, "DirectX 10.0"},
      {"4.09.00.0904", xp, "DirectX 9.0c"},
      {"4.09.00.0904", std::nullopt, "DirectX 9.0c"},
      {"4.09.00.0902", xp, "DirectX 9.0b"},
      {"4.00.00.18005", vista, "DirectX 10.1"},
      {"4.00.00.18107", windows7, "DirectX 11.1"},
      {"4.00.00.6000", vista, "DirectX 10.0"},
      {"4.01.00.0000", xp, "DirectX 11.0"},
      {"4.05.01.0000", xp, "DirectX 5.2"},
      {"4.06.03.0518", xp, "DirectX 6.1a"},
      {"4.07.00.0448", xp, "DirectX 7.0"},
      {"4.07.00.0700", xp, "DirectX 7.0a"},
      {"4.08.02.0134", xp, "DirectX 8.2"},
      {"4.10.00.5515", windows7, "DirectX 11.0"},
      {"4.10.00.5515", vista, "DirectX 10.0"},
      {"4.11.00.0000", windows7, "DirectX "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.version);
    EXPECT_EQ(si::DirectXText(row.version, row.nt), row.text);
  }
}

// Truncates to whole binary gigabytes: 4,000,000,000 / 2^30 is about 3.73, which gives "3GB".
TEST(SystemInformationTest, RoundsMemoryTheLaunchersWay) {
  EXPECT_EQ(si::RamText(8ull << 30), "8GB");
  EXPECT_EQ(si::RamText(16ull << 30), "16GB");
  EXPECT_EQ(si::RamText(4'000'000'000ull), "3GB");
  EXPECT_EQ(si::RamText(0), "0GB");
}

// The "model name" value is trimmed of spaces on both sides and is nullopt when absent.
// PRETTY_NAME loses its quotes and is followed by kernel, release and machine in parentheses;
// without os-release data only those three fields remain.
TEST(SystemInformationTest, ReadsProcessorAndSystemNames) {
  EXPECT_EQ(si::CpuNameFromCpuInfo("processor\t: 0\nmodel name\t:   Example CPU @ 3.00GHz  \nflags\t: fpu\n"),
            "Example CPU @ 3.00GHz");
  EXPECT_EQ(si::CpuNameFromCpuInfo("processor\t: 0\nflags\t: fpu\n"), std::nullopt);
  EXPECT_EQ(si::OsText("NAME=Debian\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", "Linux", "6.1.0", "x86_64"),
            "Debian GNU/Linux 12 (bookworm) (Linux 6.1.0 x86_64)");
  EXPECT_EQ(si::OsText("", "Linux", "6.1.0", "x86_64"), "Linux 6.1.0 x86_64");
}

// Device 00:00.0 has a non-display class, so 00:02.0 is the first display adapter and 00:03.0 is
// never reached. Candidate ids files are tried in order, skipping missing ones; the vendor and
// device names are joined and the subsystem line is ignored. Without a names file the hex ids are
// used, and with no devices folder the result is nullopt.
TEST(SystemInformationTest, FindsTheFirstDisplayAdapter) {
  test::TempFolder sys;
  sys.Write("devices/0000:00:00.0/class", "0x060000\n");
  sys.Write("devices/0000:00:02.0/class", "0x030000\n");
  sys.Write("devices/0000:00:02.0/vendor", "0x1234\n");
  sys.Write("devices/0000:00:02.0/device", "0x1111\n");
  sys.Write("devices/0000:00:03.0/class", "0x030200\n");
  const auto ids = sys.Write("pci.ids", "# ids\n1234  Example Graphics\n\t1111  Example Adapter 1111\n"
                                        "\t\t1af4 1100  QEMU\n5678  Other\n");
  const std::string devices = (sys.path() / "devices").string();
  EXPECT_EQ(si::DisplayAdapterName(devices, {"/missing/pci.ids", ids.c_str()}),
            "Example Graphics Example Adapter 1111");
  EXPECT_EQ(si::DisplayAdapterName(devices, {"/missing/pci.ids"}), "PCI display adapter 1234:1111");
  EXPECT_EQ(si::DisplayAdapterName((sys.path() / "nothing").string(), {}), std::nullopt);
}

TEST(SystemInformationTest, DescribesTheMachineInSixFieldsWithErrorTextsForMissingParts) {
  test::TempPrefix prefix;
  // Splits on '^' and keeps empty fields, so n carets always give n+1 parts.
  auto fields = [](const std::string& line) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t caret; (caret = line.find('^', start)) != std::string::npos; start = caret + 1) {
      parts.push_back(line.substr(start, caret - start));
    }
    parts.push_back(line.substr(start));
    return parts;
  };
  auto parts = fields(GetSystemInformation());
  ASSERT_EQ(parts.size(), 6u);
  EXPECT_EQ(parts[0], GetCpuInformation());
  EXPECT_FALSE(parts[1].empty());
  // Before any registry values exist, the DirectX and IE fields carry their error texts instead of
  // being empty.
  EXPECT_EQ(parts[3], si::kDirectXError);
  EXPECT_EQ(parts[4], si::kIeError);
  EXPECT_EQ(parts[5].substr(parts[5].size() - 2), "GB");

  host::RegistryKey key;
  // The same key object is reused for both Create calls; each SetValue writes under the key just
  // created.
  ASSERT_EQ(host::RegistryKey::Create(host::RegistryRoot::LocalMachine, "SOFTWARE\\Microsoft\\DirectX", key), 0u);
  ASSERT_EQ(key.SetValue("Version", host::RegistryValue::String("4.09.00.0904")), 0u);
  ASSERT_EQ(host::RegistryKey::Create(host::RegistryRoot::LocalMachine, "SOFTWARE\\Microsoft\\Internet Explorer", key),
            0u);
  ASSERT_EQ(key.SetValue("Version", host::RegistryValue::String("9.11.19041.0")), 0u);
  parts = fields(GetSystemInformation());
  ASSERT_EQ(parts.size(), 6u);
  // Once Version values are written, field 3 is the mapped DirectX name, while field 4 is the IE
  // version string unchanged.
  EXPECT_EQ(parts[3], "DirectX 9.0c");
  EXPECT_EQ(parts[4], "9.11.19041.0");
}

TEST(FileVersionStringTest, ReadsOnlyTheStandardValuesOfTheChosenTranslation) {
  test::TempFolder folder;
  test::ScopedEnvironment environment;
  environment.Set("LANGUAGE", "en_US");
  tools::VersionResourceContent content;
  // With LANGUAGE set to en_US the values are expected from the second table, so the first table's
  // ProductVersion must never be returned.
  content.tables = {{0x0412, 949, {{"ProductVersion", "1.2 KR"}}},
                    {0x0409, 1200, {{"ProductVersion", "1.2.3.4"}, {"Custom", "x"}, {"SpecialBuild", "nightly"}}}};
  tools::PeProgramLayout layout;
  layout.resources.push_back({host::RT_VERSION, 1, 0x0409, tools::BuildVersionResource(content)});
  const std::string program = host::ToWindowsPath(folder.Write("launcher.exe", tools::BuildPeProgram(layout)));
  const std::string bare = host::ToWindowsPath(folder.Write("bare.exe", tools::BuildPeProgram({})));

  EXPECT_EQ(GetFileVersionString(program, "ProductVersion"), "1.2.3.4");
  EXPECT_EQ(GetFileVersionString(program, "SpecialBuild"), "nightly");
  // A value that is present but non-standard, a missing value, a program without a version
  // resource and a missing file all give an empty string.
  EXPECT_EQ(GetFileVersionString(program, "Custom"), "");       // not one of the twelve names
  EXPECT_EQ(GetFileVersionString(program, "FileVersion"), "");  // missing in that translation
  EXPECT_EQ(GetFileVersionString(bare, "ProductVersion"), "");
  EXPECT_EQ(GetFileVersionString(host::ToWindowsPath(folder.path() / "none.exe"), "ProductVersion"), "");
}

}  // namespace
}  // namespace veliro
