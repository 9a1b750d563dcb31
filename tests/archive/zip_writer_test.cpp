/*
 * Checks CZipWriter by building archives from files under a temporary prefix and reading each
 * archive back two ways: with the system unzip tool in test mode, and with CZipArchive, which
 * reads headers and extracts the members. Each writer test calls Create, then AddFile for each
 * member, then Finish, and reads the archive only after that. The cases cover deflating input that
 * spans several pieces, DOS time stamps, Windows attributes, Unix permission modes, empty files,
 * non-ASCII names, and a missing input that fails on its own without spoiling the archive. The
 * last test checks how ZipMemberName turns a file path and a base folder into a member name.
 */
#include "archive/zip_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "archive/zip_archive.h"
#include "archive/zip_dos_time.h"
#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "support/temp_folder.h"

namespace veliro {
namespace {

namespace fs = std::filesystem;

// Builds the same bytes on every run from a linear congruential step seeded with 7. Every third
// 4096-byte block (bytes 0–4095, 12288–16383, …) is zeros and the other blocks take the top byte
// of the state, so the data compresses, but not to almost nothing.
std::string DumpLikeData(std::size_t size) {
  std::string data(size, '\0');
  std::uint32_t state = 7;
  for (std::size_t i = 0; i < size; ++i) {
    state = state * 1664525 + 1013904223;
    // Runs of zeros with noise between them, as a minidump has.
    data[i] = (i / 4096) % 3 == 0 ? '\0' : static_cast<char>(state >> 24);
  }
  return data;
}

// Returns the status from std::system, which is 0 only when unzip finds the archive intact. The
// path is single-quoted so the shell treats it as one argument, and all output is thrown away.
int UnzipTest(const fs::path& archive) {
  const std::string command = "unzip -tq '" + archive.string() + "' > /dev/null 2>&1";
  return std::system(command.c_str());
}

class ZipWriterTest : public ::testing::Test {
 protected:
  // The temporary ofstream closes at the end of the statement, so the file is complete on disk
  // before the next step reads it.
  void WriteFile(const std::string& windowsPath, const std::string& content) {
    std::ofstream(prefix_.Host(windowsPath), std::ios::binary)
        .write(content.data(), static_cast<std::streamsize>(content.size()));
  }

  // Host() on this prefix maps the Windows-style paths used below onto files under a temporary
  // host folder.
  test::TempPrefix prefix_;
};

TEST_F(ZipWriterTest, CrashArchiveRoundTripsThroughUnzipAndOurReader) {
  ASSERT_TRUE(host::CreateDirectories("C:\\Veliro"));
  const std::string log = "C:\\Veliro\\20240305-090703__.log";
  const std::string dump = "C:\\Veliro\\20240305-090703__.dmp";
  const std::string logText = std::string(100'000, 'L') + "end of log";
  // 300,000 bytes is more than four 65,535-byte pieces (262,140), so the writer has to handle a
  // fifth, partial piece.
  const std::string dumpData = DumpLikeData(300'000);  // several 65,535-byte input pieces
  WriteFile(log, logText);
  WriteFile(dump, dumpData);
  // The DOS date is (2024−1980)<<9 | 3<<5 | 5 = 22629, and the time is 9<<11 | 7<<5 | 1 = 18657;
  // the low time field counts two-second steps. Only the last-write time is set, and it must come
  // back unchanged in m_uModDate and m_uModTime.
  const FILETIME written =
      FileTimeFromDosDateTime({((2024 - 1980) << 9) | (3 << 5) | 5, (9 << 11) | (7 << 5) | 1});
  ASSERT_TRUE(host::SetFileTimes(log, nullptr, nullptr, &written));
  ASSERT_TRUE(host::SetFileAttributes(dump, host::FILE_ATTRIBUTE_ARCHIVE));

  const std::string archivePath = "C:\\Veliro\\20240305-090703__.gz";
  CZipWriter writer;
  ASSERT_TRUE(writer.Create(archivePath));
  EXPECT_TRUE(writer.AddFile(log, ZipMemberName(log, "C:\\Veliro")));
  // A missing input makes AddFile return false and leaves ERROR_FILE_NOT_FOUND as the last error.
  // The next AddFile and Finish still succeed and the count stays at 2, so the failed call adds no
  // member.
  EXPECT_FALSE(writer.AddFile("C:\\Veliro\\VAVezedudo.log", "VAVezedudo.log"));
  EXPECT_EQ(host::GetLastError(), host::ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(writer.AddFile(dump, ZipMemberName(dump, "C:\\Veliro")));
  ASSERT_TRUE(writer.Finish());

  // The archive has a .gz name but is checked as a zip, since unzip reads the contents whatever
  // the extension.
  EXPECT_EQ(UnzipTest(prefix_.Host(archivePath)), 0);

  CZipArchive archive;
  archive.Open(archivePath);
  ASSERT_EQ(archive.GetCount(), 2);
  CZipFileHeader header;
  ASSERT_TRUE(archive.GetFileInfo(header, 0));
  EXPECT_EQ(header.GetFileName(), "20240305-090703__.log");
  EXPECT_EQ(header.m_uVersionMadeBy, 20);
  EXPECT_EQ(header.m_uFlag, 2);
  EXPECT_EQ(header.m_uMethod, 8);
  EXPECT_EQ(header.m_uModDate, ((2024 - 1980) << 9) | (3 << 5) | 5);
  EXPECT_EQ(header.m_uModTime, (9 << 11) | (7 << 5) | 1);
  ASSERT_TRUE(archive.GetFileInfo(header, 1));
  EXPECT_EQ(header.GetFileName(), "20240305-090703__.dmp");
  // The external attributes carry the Windows attribute value set on the dump file before it was
  // added.
  EXPECT_EQ(header.m_uExternalAttr, host::FILE_ATTRIBUTE_ARCHIVE);
  // The compressed size is smaller only if the zero runs in the dump data were actually deflated.
  EXPECT_LT(header.m_uComprSize, header.m_uUncomprSize);

  // Extraction checks each local header against the central one, so the sizes and checksums
  // written back into the local headers are checked too.
  EXPECT_TRUE(archive.ExtractFile(0, "C:\\check"));
  EXPECT_TRUE(archive.ExtractFile(1, "C:\\check"));
  EXPECT_EQ(test::ReadHostFile(prefix_.Host("C:\\check\\20240305-090703__.log")), logText);
  EXPECT_EQ(test::ReadHostFile(prefix_.Host("C:\\check\\20240305-090703__.dmp")), dumpData);

  // The local header of the first member, as written: version 20, flags 2, deflate.
  const std::string bytes = test::ReadHostFile(prefix_.Host(archivePath));
  // ByteReader reads little-endian values from the start of the archive: the local header
  // signature, then version needed, flags and method.
  host::ByteReader local(bytes);
  EXPECT_EQ(local.U32(), 0x04034B50u);
  EXPECT_EQ(local.U16(), 20);
  EXPECT_EQ(local.U16(), 2);
  EXPECT_EQ(local.U16(), 8);
}

// The empty file sits in a subfolder, so its member name is "sub/empty.log", and extraction has to
// recreate that folder.
TEST_F(ZipWriterTest, EmptyFileAndNonAsciiNameAreReadBack) {
  ASSERT_TRUE(host::CreateDirectories("C:\\Veliro\\sub"));
  WriteFile("C:\\Veliro\\sub\\empty.log", "");
  WriteFile(
      "C:\\Veliro\\journ\xC3\xA9"
      "e.log",
      "text");
  CZipWriter writer;
  ASSERT_TRUE(writer.Create("C:\\Veliro\\a.gz"));
  EXPECT_TRUE(writer.AddFile("C:\\Veliro\\sub\\empty.log",
                             ZipMemberName("C:\\Veliro\\sub\\empty.log", "C:\\Veliro")));
  EXPECT_TRUE(
      writer.AddFile("C:\\Veliro\\journ\xC3\xA9"
                     "e.log",
                     "journ\xC3\xA9"
                     "e.log"));
  ASSERT_TRUE(writer.Finish());
  EXPECT_EQ(UnzipTest(prefix_.Host("C:\\Veliro\\a.gz")), 0);

  CZipArchive archive;
  archive.Open("C:\\Veliro\\a.gz");
  ASSERT_EQ(archive.GetCount(), 2);
  EXPECT_TRUE(archive.ExtractFile(0, "C:\\out"));
  EXPECT_TRUE(archive.ExtractFile(1, "C:\\out"));
  EXPECT_EQ(test::ReadHostFile(prefix_.Host("C:\\out\\sub\\empty.log")), "");
  EXPECT_EQ(test::ReadHostFile(prefix_.Host("C:\\out\\journ\xC3\xA9"
                                            "e.log")),
            "text");
}

TEST_F(ZipWriterTest, AProgramComesBackAsAProgramAndADataFileAsData) {
  ASSERT_TRUE(host::CreateDirectories("C:\\Veliro\\bin"));
  WriteFile("C:\\Veliro\\bin\\game", "#!/bin/sh\n");
  WriteFile("C:\\Veliro\\bin\\data.pak", "data");
  // Only this file gets execute bits, so the data file shows whether the writer keeps a mode that
  // lacks them.
  fs::permissions(prefix_.Host("C:\\Veliro\\bin\\game"), fs::perms(0755));
  CZipWriter writer;
  ASSERT_TRUE(writer.Create("C:\\Veliro\\a.gz"));
  ASSERT_TRUE(writer.AddFile("C:\\Veliro\\bin\\game", "bin/game"));
  ASSERT_TRUE(writer.AddFile("C:\\Veliro\\bin\\data.pak", "bin/data.pak"));
  ASSERT_TRUE(writer.Finish());
  EXPECT_EQ(UnzipTest(prefix_.Host("C:\\Veliro\\a.gz")), 0);

  CZipArchive archive;
  archive.Open("C:\\Veliro\\a.gz");
  ASSERT_TRUE(archive.ExtractFile(0, "C:\\out"));
  ASSERT_TRUE(archive.ExtractFile(1, "C:\\out"));
  // Masks the status down to the nine permission bits, so file type bits and special bits don't
  // affect the comparison.
  const auto mode = [&](const char* name) {
    return static_cast<unsigned>(fs::status(prefix_.Host(name)).permissions()) & 0777;
  };
  EXPECT_EQ(mode("C:\\out\\bin\\game"), 0755u);
  EXPECT_EQ(mode("C:\\out\\bin\\data.pak"), 0644u);
}

TEST(ZipMemberNameTest, NamesAreRelativeWithSlashes) {
  struct Case {
    const char* file;
    const char* folder;
    const char* expected;
  };
  // Each case tests one rule: a trailing backslash on the folder is accepted, the folder match
  // ignores case, a file on another drive keeps only its name, and "C:\VeliroOld" doesn't count as
  // inside "C:\Veliro" even though it starts with the same text.
  const Case cases[] = {
      {"C:\\Veliro\\20240305-090703__.log", "C:\\Veliro", "20240305-090703__.log"},
      {"C:\\Veliro\\sub\\a.dmp", "C:\\Veliro\\", "sub/a.dmp"},
      {"c:\\VELIRO\\a.dmp", "C:\\Veliro", "a.dmp"},
      {"D:\\other\\b.log", "C:\\Veliro", "b.log"},
      {"C:\\VeliroOld\\c.log", "C:\\Veliro", "c.log"},
  };
  for (const Case& c : cases) EXPECT_EQ(ZipMemberName(c.file, c.folder), c.expected) << c.file;
}

}  // namespace
}  // namespace veliro
