/*
 * Checks the INI functions against Windows results: lookups that ignore case and blanks, quote
 * removal, capacities counted in UTF-16 units, integer parsing, and writes that keep comments,
 * order, line ends, encoding and unrelated bytes. Each test uses its own TempPrefix and places the
 * INI file on the host directly, without the functions under test. Reads and writes then go
 * through host:: calls with the Windows path. The last test starts two writer processes on one
 * file to show that concurrent writes are merged without loss.
 */
#include "platform/ini.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "ini_registry_writer_process.h"
#include "ini_registry_writer_text.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/text.h"
#include "support/temp_folder.h"

namespace {

using veliro::test::ReadHostFile;

constexpr const char* kIniPath = "C:\\Launcher\\config.ini";

// One INI text in the shapes the launcher meets: written by Windows (CR LF), by a Linux editor
// (LF, here with a UTF-8 byte-order mark), and as a Unicode file (UTF-16LE with byte-order mark).
const std::vector<std::string> kSampleLines = {
    "; written by the content server",
    "[Launcher]",
    "Version = LinePOD  ",
    "Quoted = \"  spaced  \"",
    "Single='x'",
    "EmptyDouble=\"\"",
    "EmptySingle=''",
    "Mismatched=\"abc'",
    "OnlyOpening=\"abc",
    "Empty=",
    "NoEquals",
    "  Indented\t=\tv  ",
    "; Commented=1",
    "Twice=first",
    "Twice=second",
    "[Numbers]",
    "Trailing=12abc",
    "Negative=-3",
    "Plus=+5",
    "Letters=abc",
    "QuotedNumber=\"7\"",
    "Blank=",
    "[Multi]",
    "Text=\xC3\x84\xC3\x96\xC3\x9C\xE2\x82\xAC\xF0\x9D\x84\x9Exyz",  // ÄÖÜ€ then U+1D11E (two units)
    "[launcher]",
    "Late=duplicate sections are not merged",
};

// Ends every line with the given line end, the last one included.
std::string Join(const std::vector<std::string>& lines, std::string_view end) {
  std::string text;
  for (const auto& line : lines) text += line + std::string(end);
  return text;
}

enum class Shape { WindowsCrLf, Utf8BomLf, Utf16Le };

std::string SampleFile(Shape shape) {
  switch (shape) {
    case Shape::WindowsCrLf:
      return Join(kSampleLines, "\r\n");
    case Shape::Utf8BomLf:
      return std::string(host::kUtf8Bom) + Join(kSampleLines, "\n");
    case Shape::Utf16Le:
      break;
  }
  // The UTF-16 shape is the CR LF text converted from UTF-8 and stored as little-endian bytes
  // after its byte-order mark.
  return std::string(host::kUtf16LeBom) +
         host::StringToUtf16LeBytes(*host::Utf8ToUtf16(Join(kSampleLines, "\r\n")));
}

std::string Utf16File(std::string_view utf8) {
  return std::string(host::kUtf16LeBom) + host::StringToUtf16LeBytes(*host::Utf8ToUtf16(utf8));
}

// Creates the parent folders, then writes the bytes as they are. A failed open returns from this
// helper only, because ASSERT_NE ends just the function it is in.
void WriteHostFile(const std::filesystem::path& path, std::string_view content) {
  std::filesystem::create_directories(path.parent_path());
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(content.data(), 1, content.size(), file);
  std::fclose(file);
}

class IniTest : public ::testing::Test {
 protected:
  std::filesystem::path HostIni() const { return prefix_.Host(kIniPath); }
  void WriteIni(std::string_view content) const { WriteHostFile(HostIni(), content); }
  std::string IniBytes() const { return ReadHostFile(HostIni()); }

  veliro::test::TempPrefix prefix_;
};

// capacity is the buffer size passed to GetPrivateProfileString. found tells whether the key
// exists, which decides the last error expected.
struct ReadCase {
  const char* section;
  const char* key;
  const char* defaultValue;
  std::size_t capacity;
  const char* expected;
  bool found;
};

TEST_F(IniTest, ReadsValuesLikeWindowsInEveryFileShape) {
  // Section and key names ignore case and surrounding blanks. A value loses its outer blanks and
  // one matching pair of quotes, while mismatched or unclosed quotes stay. A key without '=' reads
  // as empty, the first of two equal keys wins, and "[launcher]" later in the file is never
  // searched. For capacities, "Version" with 4 gives "Lin" (3 units plus NUL). In Multi, ÄÖÜ€ is 4
  // units and U+1D11E takes 2 more, so 5 and 6 both give ÄÖÜ€, and only 7 also holds the pair.
  const ReadCase cases[] = {
      {"Launcher", "Version", "", 260, "LinePOD", true},
      {"LAUNCHER", "version", "", 260, "LinePOD", true},
      {" Launcher\t", " Version ", "", 260, "LinePOD", true},
      {"Launcher", "Quoted", "", 260, "  spaced  ", true},
      {"Launcher", "Single", "", 260, "x", true},
      {"Launcher", "EmptyDouble", "dflt", 260, "", true},
      {"Launcher", "EmptySingle", "dflt", 260, "", true},
      {"Launcher", "Mismatched", "", 260, "\"abc'", true},
      {"Launcher", "OnlyOpening", "", 260, "\"abc", true},
      {"Launcher", "Empty", "dflt", 260, "", true},
      {"Launcher", "NoEquals", "dflt", 260, "", true},
      {"Launcher", "Indented", "", 260, "v", true},
      {"Launcher", "; Commented", "dflt", 260, "dflt", false},
      {"Launcher", "Twice", "", 260, "first", true},
      {"Launcher", "Late", "dflt", 260, "dflt", false},
      {"Launcher", "Missing", "dflt  ", 260, "dflt", false},
      {"Nowhere", "Version", "dflt", 260, "dflt", false},
      // The capacity counts the terminating NUL and UTF-16 units, and never splits a character.
      {"Launcher", "Version", "", 4, "Lin", true},
      {"Launcher", "Version", "", 1, "", true},
      {"Launcher", "Version", "", 0, "", true},
      {"Launcher", "Missing", "abcdef", 3, "ab", false},
      {"Multi", "Text", "", 5, "\xC3\x84\xC3\x96\xC3\x9C\xE2\x82\xAC", true},
      {"Multi", "Text", "", 6, "\xC3\x84\xC3\x96\xC3\x9C\xE2\x82\xAC", true},
      {"Multi", "Text", "", 7, "\xC3\x84\xC3\x96\xC3\x9C\xE2\x82\xAC\xF0\x9D\x84\x9E", true},
  };
  // The same cases run against all three shapes, so byte-order marks, line ends and UTF-16 must
  // not change a single result.
  for (const Shape shape : {Shape::WindowsCrLf, Shape::Utf8BomLf, Shape::Utf16Le}) {
    WriteIni(SampleFile(shape));
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "shape " << static_cast<int>(shape) << " [" << c.section
                                      << "] " << c.key << " capacity " << c.capacity);
      EXPECT_EQ(host::GetPrivateProfileString(c.section, c.key, c.defaultValue, c.capacity, kIniPath),
                c.expected);
      // Both a missing key and a missing section set ERROR_FILE_NOT_FOUND, even though the file
      // itself exists.
      EXPECT_EQ(host::GetLastError(), c.found ? host::ERROR_SUCCESS : host::ERROR_FILE_NOT_FOUND);
    }
  }
}

TEST_F(IniTest, ReadsIntegersFromLeadingDigits) {
  WriteIni(SampleFile(Shape::WindowsCrLf));
  // Only the leading sign and digits count. "12abc" gives 12, "-3" comes back as its UINT value,
  // and "abc" gives 0 rather than the default. The quotes around 7 are removed first, and an empty
  // or missing value gives the default 9. The section is asked for as "numbers" to show that
  // matching ignores case.
  const struct {
    const char* key;
    UINT expected;
  } cases[] = {
      {"Trailing", 12},      {"Negative", static_cast<UINT>(-3)}, {"Plus", 5},
      {"Letters", 0},        {"QuotedNumber", 7},                 {"Blank", 9},
      {"Missing", 9},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::GetPrivateProfileInt("numbers", c.key, 9, kIniPath), c.expected) << c.key;
  }
}

// With no file at all, each read gives its default and sets ERROR_FILE_NOT_FOUND; a default of -1
// comes back as its UINT value.
TEST_F(IniTest, MissingFileGivesDefaultsAndFileNotFound) {
  EXPECT_EQ(host::GetPrivateProfileString("Launcher", "Version", "none", 260, kIniPath), "none");
  EXPECT_EQ(host::GetLastError(), host::ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(host::GetPrivateProfileInt("Registry", "RootCategory", 0, kIniPath), 0u);
  EXPECT_EQ(host::GetPrivateProfileInt("Registry", "RootCategory", -1, kIniPath),
            static_cast<UINT>(-1));
}

TEST_F(IniTest, WriteKeepsCommentsOrderOtherSectionsAndLineEnds) {
  // y is replaced where it stands, and the new key in A goes after y but before the blank line. Z
  // matches z, and the stored name keeps its spelling z. The unknown section C is appended at the
  // end of the file.
  WriteIni("; top comment\r\n[A]\r\nx=1\r\n; inside A\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
  EXPECT_TRUE(host::WritePrivateProfileString("A", "y", "20", kIniPath));
  EXPECT_TRUE(host::WritePrivateProfileString("a", "New", "n", kIniPath));
  EXPECT_TRUE(host::WritePrivateProfileString("b", "Z", "30", kIniPath));
  EXPECT_TRUE(host::WritePrivateProfileString("C", "k", "v", kIniPath));
  EXPECT_EQ(IniBytes(),
            "; top comment\r\n[A]\r\nx=1\r\n; inside A\r\ny=20\r\nNew=n\r\n\r\n[B]\r\nz=30\r\n"
            "[C]\r\nk=v\r\n");
  EXPECT_EQ(host::GetPrivateProfileString("A", "NEW", "", 260, kIniPath), "n");

  // An LF file stays LF, also when its last line has no line end.
  WriteIni("[A]\nx=1");
  EXPECT_TRUE(host::WritePrivateProfileString("A", "y", "2", kIniPath));
  // The missing final LF is added before y is appended, and the new line also ends in LF.
  EXPECT_EQ(IniBytes(), "[A]\nx=1\ny=2\n");
}

TEST_F(IniTest, LegacyCodePageBytesReadAsReplacementAndStayOnDisk) {
  // 0xE9 alone is not valid UTF-8, so it reads as U+FFFD (EF BF BD). With capacity 5, "Caf" plus
  // that character is 4 units and fits. A write to another key leaves the original byte on disk.
  WriteIni("[A]\r\nName=Caf\xE9\r\n");
  EXPECT_EQ(host::GetPrivateProfileString("A", "Name", "", 260, kIniPath), "Caf\xEF\xBF\xBD");
  EXPECT_EQ(host::GetPrivateProfileString("A", "Name", "", 5, kIniPath), "Caf\xEF\xBF\xBD");
  EXPECT_TRUE(host::WritePrivateProfileString("A", "Other", "1", kIniPath));
  EXPECT_EQ(IniBytes(), "[A]\r\nName=Caf\xE9\r\nOther=1\r\n");
}

TEST_F(IniTest, WriteKeepsTheFileEncoding) {
  // A Unicode file as "wt+,ccs=UNICODE" creates it: a byte-order mark and nothing else.
  WriteIni(host::kUtf16LeBom);
  EXPECT_TRUE(host::WritePrivateProfileString("Status", "Action", "FileCheck", kIniPath));
  EXPECT_TRUE(host::WritePrivateProfileString("Status", "Path", "C:\\Sp\xC3\xA9le", kIniPath));
  // Both writes are stored as UTF-16LE after the mark, with CR LF line ends, and the é survives
  // the round trip through the file.
  EXPECT_EQ(IniBytes(), Utf16File("[Status]\r\nAction=FileCheck\r\nPath=C:\\Sp\xC3\xA9le\r\n"));
  EXPECT_EQ(host::GetPrivateProfileString("status", "path", "", 260, kIniPath),
            "C:\\Sp\xC3\xA9le");

  // A UTF-8 file keeps its byte-order mark through an update of one of its values.
  WriteIni(std::string(host::kUtf8Bom) + "[S]\r\na=1\r\n");
  EXPECT_TRUE(host::WritePrivateProfileString("S", "a", "2", kIniPath));
  EXPECT_EQ(IniBytes(), std::string(host::kUtf8Bom) + "[S]\r\na=2\r\n");
}

// The new file gets CR LF line ends and no byte-order mark. When the folder is missing, the write
// fails and creates no part of the folder chain.
TEST_F(IniTest, WriteCreatesAMissingFileButNotItsFolder) {
  EXPECT_TRUE(host::WritePrivateProfileString("Error", "Code", "401", "C:\\new.ini"));
  EXPECT_EQ(ReadHostFile(prefix_.Host("C:\\new.ini")), "[Error]\r\nCode=401\r\n");

  EXPECT_FALSE(host::WritePrivateProfileString("Error", "Code", "401", "C:\\No\\Such\\x.ini"));
  EXPECT_NE(host::GetLastError(), host::ERROR_SUCCESS);
  EXPECT_FALSE(std::filesystem::exists(prefix_.driveC() / "No"));
}

TEST_F(IniTest, WriteLeavesTheOtherFilesOfTheFolderAlone) {
  // The neighbour carries the name "config.ini.tmp". The write must neither overwrite it nor
  // remove it, and the folder must hold exactly these two files afterwards.
  WriteIni("[A]\r\nx=1\r\n");
  auto neighbour = HostIni();
  neighbour += ".tmp";
  WriteHostFile(neighbour, "the game's own file");
  EXPECT_TRUE(host::WritePrivateProfileString("A", "x", "2", kIniPath));
  EXPECT_EQ(IniBytes(), "[A]\r\nx=2\r\n");
  EXPECT_EQ(ReadHostFile(neighbour), "the game's own file");
  const auto folder = HostIni().parent_path();
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()),
            2);
}

TEST_F(IniTest, WriteRefusesAReadOnlyFile) {
  WriteIni("[A]\r\nx=1\r\n");
  // The read-only attribute makes the write fail with ERROR_ACCESS_DENIED, while both the bytes
  // and the value read stay as they were.
  ASSERT_TRUE(host::SetFileAttributes(kIniPath, host::FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(host::WritePrivateProfileString("A", "x", "2", kIniPath));
  EXPECT_EQ(host::GetLastError(), host::ERROR_ACCESS_DENIED);
  EXPECT_EQ(IniBytes(), "[A]\r\nx=1\r\n");
  EXPECT_EQ(host::GetPrivateProfileString("A", "x", "", 260, kIniPath), "1");
}

// Writing through a symbolic link must update the file it points to and leave the link itself in
// place.
TEST_F(IniTest, WriteThroughASymbolicLinkKeepsTheLink) {
  const auto real = prefix_.driveC() / "real.ini";
  WriteHostFile(real, "[A]\nx=1\n");
  std::filesystem::create_directories(HostIni().parent_path());
  std::filesystem::create_symlink(real, HostIni());
  EXPECT_TRUE(host::WritePrivateProfileString("A", "x", "2", kIniPath));
  EXPECT_TRUE(std::filesystem::is_symlink(HostIni()));
  EXPECT_EQ(ReadHostFile(real), "[A]\nx=2\n");
}

TEST_F(IniTest, DeletesKeysAndSections) {
  WriteIni("[A]\r\nx=1\r\n; about y\r\ny=2\r\n[B]\r\nz=3\r\n[C]\r\nw=4\r\n");
  const std::string y = " Y ";
  const std::string b = "b";
  // A null value deletes one key and a null key deletes the whole section. Names are matched
  // ignoring case and surrounding blanks. The comment line above y stays after y is deleted.
  EXPECT_TRUE(host::WritePrivateProfileString("a", &y, nullptr, kIniPath));
  EXPECT_TRUE(host::WritePrivateProfileString(b, nullptr, nullptr, kIniPath));
  EXPECT_EQ(IniBytes(), "[A]\r\nx=1\r\n; about y\r\n[C]\r\nw=4\r\n");
  // Deleting what is not there succeeds and changes nothing, and creates no file.
  EXPECT_TRUE(host::WritePrivateProfileString("Q", &y, nullptr, kIniPath));
  EXPECT_EQ(IniBytes(), "[A]\r\nx=1\r\n; about y\r\n[C]\r\nw=4\r\n");
  EXPECT_TRUE(host::WritePrivateProfileString("A", nullptr, nullptr, "C:\\absent.ini"));
  EXPECT_FALSE(std::filesystem::exists(prefix_.Host("C:\\absent.ini")));
}

// The cases would add a line, split a key, put '=' in a key, start a section, put ']' in a section
// name, or use an empty section name. Each is refused with ERROR_INVALID_PARAMETER, and the file
// is checked unchanged after all of them.
TEST_F(IniTest, RefusesTextThatWouldChangeTheFileShape) {
  const std::string original = "[A]\r\nx=1\r\n";
  WriteIni(original);
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"A", "x", "1\r\n[Injected]"}, {"A", "x\ny", "1"}, {"A", "k=v", "1"},
      {"A", "[B]", "1"},            {"A]x", "k", "1"},  {"", "k", "1"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(host::WritePrivateProfileString(c.section, c.key, c.value, kIniPath)) << c.key;
    EXPECT_EQ(host::GetLastError(), host::ERROR_INVALID_PARAMETER);
  }
  EXPECT_EQ(IniBytes(), original);
}

TEST_F(IniTest, TwoProcessesWritingOneFileLoseNothing) {
  WriteIni("; shared\r\n[Other]\r\nkeep=me\r\n");
  constexpr long kWrites = 150;
  const std::string count = std::to_string(kWrites);
  {
    // Two writer processes each add 150 keys at the same time to one section, named with different
    // case. Each has waited for its child, so both have exited before the scope closes their
    // pipes.
    veliro::test::WriterProcess first({"ini", kIniPath, "Data", "first", count});
    veliro::test::WriterProcess second({"ini", kIniPath, "data", "second", count});
    EXPECT_EQ(first.Wait(), 0);
    EXPECT_EQ(second.Wait(), 0);
  }
  // Every value from both writers must be readable afterwards, and the unrelated [Other] section
  // must survive.
  for (long n = 0; n < kWrites; ++n) {
    for (const char* prefix : {"first", "second"}) {
      const std::string key = prefix + std::to_string(n);
      ASSERT_EQ(host::GetPrivateProfileString("Data", key, "", 260, kIniPath),
                veliro::test::ValueText(n))
          << key;
    }
  }
  EXPECT_EQ(host::GetPrivateProfileString("Other", "keep", "", 260, kIniPath), "me");
  // One section for both writers, and no temporary file left behind.
  const std::string lower = host::AsciiLower(IniBytes());
  // find equals rfind only when "[data]" occurs once, which shows that both writers used one
  // section despite the different case.
  EXPECT_EQ(lower.find("[data]"), lower.rfind("[data]"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(HostIni().parent_path()),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
