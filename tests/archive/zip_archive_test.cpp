/*
 * Checks CZipArchive against archives that ZipFixture builds in memory: Open finds the central
 * directory, GetCount and GetFileInfo describe the entries, and ExtractFile writes one entry below
 * a destination folder. Damage comes back as a CZipException with a cause, while an entry that is
 * skipped or stopped gives FALSE and sets the host's last error. Each failing case also checks
 * that files already present keep their content and that no partial output is left. The archives
 * live on a temporary C: drive from TempPrefix, so the code under test sees Windows paths, and the
 * tests read results back through the host folder.
 */
#include "archive/zip_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stop_token>
#include <string>
#include <vector>

#include "archive/zip_dos_time.h"
#include "archive/zip_entry_name.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "support/temp_folder.h"
#include "tools/pe_builder.h"
#include "support/zip_fixture.h"

namespace veliro {
namespace {

namespace fs = std::filesystem;
using test::ZipFixture;
using test::ZipFixtureEntry;

// Data that spans several 64 KiB blocks and still compresses.
std::string PatternedData(std::size_t size) {
  std::string data(size, '\0');
  std::uint32_t state = 12345;
  for (char& c : data) {
    // A fixed-seed linear congruential generator: each char is one of the 7 letters 'a' to 'g', so
    // the data deflates well yet differs from block to block, and every run gets the same bytes.
    state = state * 1103515245 + 12345;
    c = static_cast<char>('a' + (state >> 16) % 7);
  }
  return data;
}

// Every file and folder below a host folder, as sorted relative paths.
std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  // Errors are ignored, so a missing folder lists as empty.
  std::error_code ignored;
  for (auto it = fs::recursive_directory_iterator(folder, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // Generic strings use '/', so the listings compare the same on any host.
    names.push_back(fs::relative(it->path(), folder).generic_string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Gives the cause of a CZipException thrown by Open, or nullopt when Open did not throw.
std::optional<CZipException::Cause> OpenCause(CZipArchive& archive, const std::string& path) {
  try {
    archive.Open(path);
  } catch (const CZipException& e) {
    return e.m_iCause;
  }
  return std::nullopt;
}

std::optional<CZipException::Cause> ExtractCause(CZipArchive& archive, std::uint16_t index,
                                                 const std::string& folder) {
  try {
    // A FALSE return looks the same as success here; only a thrown cause is reported.
    archive.ExtractFile(index, folder);
  } catch (const CZipException& e) {
    return e.m_iCause;
  }
  return std::nullopt;
}

class ZipArchiveTest : public ::testing::Test {
 protected:
  // Writes archive bytes to C:\<name> and returns its Windows path.
  std::string WriteArchive(const std::string& bytes, const std::string& name = "archive.zip") {
    std::ofstream out(prefix_.driveC() / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The file lands on the prefix's C: drive, where the archive code sees it under this Windows
    // path.
    return "C:\\" + name;
  }
  fs::path OutHost() const { return prefix_.driveC() / "out"; }
  static constexpr const char* kOut = "C:\\out";

  test::TempPrefix prefix_;
};

TEST_F(ZipArchiveTest, ExtractsStoredAndDeflatedEntriesIntoTheirFolders) {
  const std::string big = PatternedData(200'000);
  ZipFixture fixture;
  fixture.entries = {
      {.name = "data/maps/a.map", .data = big},
      {.name = "readme.txt", .data = "hello", .method = 0},
      {.name = "data\\b.bin", .data = "back slash", .method = 0},
      {.name = "empty.txt", .data = ""},
  };
  CZipArchive archive;
  archive.Open(WriteArchive(fixture.Build()));
  ASSERT_EQ(archive.GetCount(), 4);

  CZipFileHeader header;
  ASSERT_TRUE(archive.GetFileInfo(header, 0));
  // The stored '/' separators come back as '\'.
  EXPECT_EQ(header.GetFileName(), "data\\maps\\a.map");
  EXPECT_EQ(header.m_uUncomprSize, big.size());

  struct Progress {
    std::vector<DWORD> written;
    DWORD total = 0;
  } progress;
  const auto record = [](DWORD total, DWORD written, void* user) -> BOOL {
    auto* p = static_cast<Progress*>(user);
    p->total = total;
    p->written.push_back(written);
    return TRUE;
  };
  // The folder is accepted with a trailing backslash as well as without one, as kOut shows below.
  // The callback gets the total and the bytes written after each 64 KiB block.
  EXPECT_TRUE(archive.ExtractFile(0, "C:\\out\\", TRUE, {}, record, &progress, 65536));
  for (std::uint16_t i = 1; i < archive.GetCount(); ++i) EXPECT_TRUE(archive.ExtractFile(i, kOut));
  archive.Close();

  EXPECT_EQ(test::ReadHostFile(OutHost() / "data/maps/a.map"), big);
  EXPECT_EQ(test::ReadHostFile(OutHost() / "readme.txt"), "hello");
  EXPECT_EQ(test::ReadHostFile(OutHost() / "data/b.bin"), "back slash");
  EXPECT_TRUE(fs::is_regular_file(OutHost() / "empty.txt"));
  EXPECT_EQ(Listing(OutHost()),
            (std::vector<std::string>{"data", "data/b.bin", "data/maps", "data/maps/a.map",
                                      "empty.txt", "readme.txt"}));

  // One call per 64 KiB block, the last one with the whole size.
  EXPECT_EQ(progress.total, big.size());
  // 200000 bytes in 65536-byte blocks: three full blocks reach 196608, and a last block of 3392
  // bytes reaches 200000.
  EXPECT_EQ(progress.written, (std::vector<DWORD>{65536, 131072, 196608, 200000}));

  const auto times = host::GetFileTimes("C:\\out\\data\\maps\\a.map");
  ASSERT_TRUE(times);
  const ZipFixtureEntry stamp;
  // The default entry's DOS date and time become the file's last write time.
  EXPECT_EQ(times->lastWrite, FileTimeFromDosDateTime({stamp.date, stamp.time}));
}

TEST_F(ZipArchiveTest, FindsArchiveAppendedToTwoMegabytesOfProgram) {
  ZipFixture fixture;
  fixture.entries = {{.name = "game/client.exe", .data = PatternedData(70'000)},
                     {.name = "game/client.cfg", .data = "[Client]", .method = 0}};
  tools::PeProgramLayout layout;
  layout.codeSize = 2 * 1024 * 1024;
  // The archive follows 2 MiB of program code, and Open still finds both entries.
  layout.overlay = fixture.Build();
  const std::string program = tools::BuildPeProgram(layout);
  ASSERT_GT(program.size(), layout.codeSize);

  CZipArchive archive;
  archive.Open(WriteArchive(program, "setup.exe"));
  ASSERT_EQ(archive.GetCount(), 2);
  EXPECT_TRUE(archive.ExtractFile(0, kOut));
  EXPECT_TRUE(archive.ExtractFile(1, kOut));
  EXPECT_EQ(test::ReadHostFile(OutHost() / "game/client.exe"), fixture.entries[0].data);
  EXPECT_EQ(test::ReadHostFile(OutHost() / "game/client.cfg"), "[Client]");
}

TEST_F(ZipArchiveTest, EndRecordIsSearchedWithinTheLongestComment) {
  struct Case {
    std::size_t trailingBytes;
    bool found;
  };
  // The end record is 22 bytes plus a comment of at most 65535 bytes; with the longest comment it
  // sits exactly at the search limit, so one extra byte after it puts it out of reach.
  for (const Case& c : {Case{0, true}, Case{1, false}}) {
    SCOPED_TRACE(c.trailingBytes);
    ZipFixture fixture;
    fixture.entries = {{.name = "a.txt", .data = "a"}};
    fixture.comment = std::string(65535, 'c');
    CZipArchive archive;
    const auto cause =
        OpenCause(archive, WriteArchive(fixture.Build() + std::string(c.trailingBytes, 'x')));
    if (c.found) {
      EXPECT_EQ(cause, std::nullopt);
      EXPECT_EQ(archive.GetCount(), 1);
    } else {
      EXPECT_EQ(cause, CZipException::ZIP_CDIR_NOT_FOUND);
      EXPECT_FALSE(archive.IsOpen());
    }
  }
}

TEST_F(ZipArchiveTest, NamesLeavingTheDestinationAreRefusedAndWriteNothing) {
  // Drive paths, parent references that climb above the destination, rooted names and a name with
  // an embedded NUL (built with its length, 7 bytes) are all refused.
  for (const std::string& name : std::vector<std::string>{
           "C:\\x\\y.txt", "C:/x/y.txt", "../evil.txt", "a/../../evil.txt", "a\\..\\..\\evil.txt",
           "/rooted.txt", "\\rooted.txt", "..", std::string("a\0b.txt", 7)}) {
    SCOPED_TRACE(name);
    ZipFixture fixture;
    fixture.entries = {{.name = name, .data = "payload"}};
    CZipArchive archive;
    archive.Open(WriteArchive(fixture.Build()));
    EXPECT_EQ(ExtractCause(archive, 0, "C:\\out\\deep"), CZipException::ZIP_UNSAFE_NAME);
    // Not even the destination folder C:\out\deep is created.
    EXPECT_EQ(Listing(prefix_.driveC()), std::vector<std::string>{"archive.zip"});
  }
}

TEST_F(ZipArchiveTest, DirectoryEntriesCarryTheirAttributes) {
  ZipFixture fixture;
  // 0x10 is the MS-DOS directory attribute and 0x01 is read-only, so 0x11 makes a read-only
  // folder.
  fixture.entries = {{.name = "locked/", .data = "", .method = 0, .externalAttributes = 0x11},
                     {.name = "open/", .data = "", .method = 0, .externalAttributes = 0x10}};
  CZipArchive archive;
  archive.Open(WriteArchive(fixture.Build()));
  EXPECT_TRUE(archive.ExtractFile(0, kOut));
  EXPECT_TRUE(archive.ExtractFile(1, kOut));
  EXPECT_TRUE(fs::is_directory(OutHost() / "locked"));
  EXPECT_TRUE(fs::is_directory(OutHost() / "open"));
  EXPECT_NE(host::GetFileAttributes("C:\\out\\locked") & host::FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(host::GetFileAttributes("C:\\out\\open") & host::FILE_ATTRIBUTE_READONLY, 0u);
}

TEST_F(ZipArchiveTest, FileAttributesAndNameOnlyExtraction) {
  ZipFixture fixture;
  fixture.entries = {{.name = "bin/ro.dll", .data = "dll", .externalAttributes = 0x21}};
  CZipArchive archive;
  archive.Open(WriteArchive(fixture.Build()));
  // FALSE drops the entry's folders, so bin/ro.dll lands as ro.dll; 0x21 is the archive bit plus
  // read-only, and read-only is kept.
  EXPECT_TRUE(archive.ExtractFile(0, kOut, FALSE));
  EXPECT_EQ(test::ReadHostFile(OutHost() / "ro.dll"), "dll");
  EXPECT_NE(host::GetFileAttributes("C:\\out\\ro.dll") & host::FILE_ATTRIBUTE_READONLY, 0u);
}

TEST_F(ZipArchiveTest, ProgramsPackedOnUnixKeepOnlyTheirExecuteBits) {
  struct Row {
    const char* name;
    std::uint16_t madeBy;
    std::uint32_t unixMode;
    unsigned expectedMode;
  };
  // A high byte of 3 in the version made by marks a Unix entry, whose mode sits in the upper 16
  // bits of the external attributes.
  const Row rows[] = {
      {"game", (3 << 8) | 20, 0100755, 0755},
      {"owner_only", (3 << 8) | 20, 0100700, 0744},
      {"world_writable", (3 << 8) | 20, 0100777, 0755},  // never more than read for others
      {"plain", (3 << 8) | 20, 0100644, 0644},
      {"link", (3 << 8) | 20, 0120755, 0644},     // a symbolic link's bits are no program's
      {"from_dos", 20, 0100755, 0644},            // high bits of an MS-DOS entry mean nothing
  };
  ZipFixture fixture;
  for (const Row& row : rows) {
    fixture.entries.push_back({.name = row.name, .data = "#!/bin/sh\n", .externalAttributes = (row.unixMode << 16) | 0x20, .versionMadeBy = row.madeBy});
  }
  CZipArchive archive;
  archive.Open(WriteArchive(fixture.Build()));
  for (std::uint16_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    ASSERT_TRUE(archive.ExtractFile(i, kOut));
    const auto mode = fs::status(OutHost() / rows[i].name).permissions();
    // The results fit 0644 plus the entry's execute bits: 0700 gives 0744 and 0777 gives 0755,
    // while links and MS-DOS entries get a plain 0644.
    EXPECT_EQ(static_cast<unsigned>(mode) & 0777, rows[i].expectedMode);
  }
}

TEST_F(ZipArchiveTest, DamagedEntriesThrowAndLeaveTheOldFile) {
  struct Case {
    const char* what;
    ZipFixtureEntry entry;
    CZipException::Cause cause;
  };
  const std::string data = PatternedData(100'000);
  const std::string deflated = test::RawDeflate(data);
  std::string flipped = data;
  // One flipped byte in the stored data keeps the length right, so only the CRC check can catch
  // it.
  flipped[70'000] ^= 0x01;
  // A wrong byte or a wrong CRC ends in ZIP_BAD_CRC, data that does not inflate in
  // ZIP_BAD_ARCHIVE, and method 12, bzip2 in the ZIP format, in ZIP_UNSUPPORTED_METHOD.
  const Case cases[] = {
      {"changed stored byte",
       {.name = "keep.txt", .data = data, .method = 0, .compressed = flipped},
       CZipException::ZIP_BAD_CRC},
      {"wrong checksum",
       {.name = "keep.txt", .data = data, .crc = 0x12345678},
       CZipException::ZIP_BAD_CRC},
      {"undecodable data",
       {.name = "keep.txt", .data = data, .compressed = std::string(deflated.size(), '\xFF')},
       CZipException::ZIP_BAD_ARCHIVE},
      {"bzip2 method",
       {.name = "keep.txt", .data = data, .method = 12},
       CZipException::ZIP_UNSUPPORTED_METHOD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(OutHost());
    // keep.txt is written again each round, so every case starts from the same old file.
    std::ofstream(OutHost() / "keep.txt") << "old";
    ZipFixture fixture;
    fixture.entries = {c.entry};
    CZipArchive archive;
    archive.Open(WriteArchive(fixture.Build()));
    EXPECT_EQ(ExtractCause(archive, 0, kOut), c.cause);
    EXPECT_EQ(test::ReadHostFile(OutHost() / "keep.txt"), "old");
    // Only keep.txt remains, so no temporary output is left behind after a failure.
    EXPECT_EQ(Listing(OutHost()), std::vector<std::string>{"keep.txt"});
  }
}

TEST_F(ZipArchiveTest, ReadOnlyFileInTheWayIsRefusedAndKept) {
  fs::create_directories(OutHost());
  std::ofstream(OutHost() / "locked.txt") << "old";
  ASSERT_TRUE(host::SetFileAttributes("C:\\out\\locked.txt", host::FILE_ATTRIBUTE_READONLY));
  ZipFixture fixture;
  fixture.entries = {{.name = "locked.txt", .data = "new"}};
  CZipArchive archive;
  archive.Open(WriteArchive(fixture.Build()));
  EXPECT_EQ(ExtractCause(archive, 0, kOut), CZipException::ZIP_FILE_ERROR);
  // The host error behind the failure can still be read after the exception.
  EXPECT_EQ(host::GetLastError(), host::ERROR_ACCESS_DENIED);
  EXPECT_EQ(test::ReadHostFile(OutHost() / "locked.txt"), "old");
  EXPECT_EQ(Listing(OutHost()), std::vector<std::string>{"locked.txt"});
}

TEST_F(ZipArchiveTest, FilesNamedLikeTheOutputInProgressAreKept) {
  fs::create_directories(OutHost());
  // A file of the user's that already carries the .unzip~ suffix.
  std::ofstream(OutHost() / "mine.txt.unzip~") << "user's";
  ZipFixture fixture;
  fixture.entries = {
      {.name = "mine.txt", .data = "extracted"},
      {.name = "b.txt.unzip~", .data = "first entry"},
      {.name = "b.txt", .data = "second entry"},
  };
  CZipArchive archive;
  archive.Open(WriteArchive(fixture.Build()));
  for (std::uint16_t i = 0; i < archive.GetCount(); ++i) EXPECT_TRUE(archive.ExtractFile(i, kOut));

  EXPECT_EQ(test::ReadHostFile(OutHost() / "mine.txt.unzip~"), "user's");
  EXPECT_EQ(test::ReadHostFile(OutHost() / "mine.txt"), "extracted");
  EXPECT_EQ(test::ReadHostFile(OutHost() / "b.txt.unzip~"), "first entry");
  EXPECT_EQ(test::ReadHostFile(OutHost() / "b.txt"), "second entry");
  // Extracting one entry neither overwrites nor removes the user's file, or another entry whose
  // name carries the suffix.
  EXPECT_EQ(Listing(OutHost()),
            (std::vector<std::string>{"b.txt", "b.txt.unzip~", "mine.txt", "mine.txt.unzip~"}));
}

TEST_F(ZipArchiveTest, EntriesNotExtractedReturnFalseAndWriteNothing) {
  const std::string data = PatternedData(150'000);
  const std::string deflated = test::RawDeflate(data);
  ZipFixture fixture;
  fixture.entries = {
      {.name = "secret.txt", .data = "x", .flags = 0x0001},
      {.name = "cut.txt", .data = data, .compressed = deflated.substr(0, deflated.size() / 2)},
      {.name = "stopped.txt", .data = data},
  };
  CZipArchive archive;
  archive.Open(WriteArchive(fixture.Build()));
  // Flag bit 0x0001 marks an encrypted entry, which is not extracted and gives FALSE rather than
  // an exception.
  EXPECT_FALSE(archive.ExtractFile(0, kOut));
  // A deflate stream cut in half also gives FALSE, unlike the undecodable data above, which
  // throws.
  EXPECT_FALSE(archive.ExtractFile(1, kOut));
  // A progress callback that returns FALSE stops the extraction and sets the last error to
  // ERROR_CANCELLED.
  const auto stop = [](DWORD, DWORD, void*) -> BOOL { return FALSE; };
  EXPECT_FALSE(archive.ExtractFile(2, kOut, TRUE, {}, stop, nullptr, 65536));
  EXPECT_EQ(host::GetLastError(), host::ERROR_CANCELLED);
  // Folders may remain from these attempts, but no file.
  for (const std::string& name : Listing(OutHost())) {
    EXPECT_TRUE(fs::is_directory(OutHost() / name)) << name;
  }
}

TEST_F(ZipArchiveTest, MismatchedLocalHeaderIsADamagedArchive) {
  ZipFixture fixture;
  fixture.entries = {{.name = "a.txt", .data = "abc", .method = 0}};
  std::string bytes = fixture.Build();
  // Offset 6 of the local header holds its general purpose flags; setting bit 0x08 there makes the
  // local and central headers disagree.
  bytes[6] = 0x08;  // local flags now announce a data descriptor the central header does not
  CZipArchive archive;
  archive.Open(WriteArchive(bytes));
  EXPECT_EQ(ExtractCause(archive, 0, kOut), CZipException::ZIP_BAD_ARCHIVE);
}

TEST_F(ZipArchiveTest, OpeningAndInformationOnClosedOrMissingArchives) {
  CZipArchive archive;
  CZipFileHeader header;
  // On a closed archive, GetFileInfo and ExtractFile give FALSE instead of throwing.
  EXPECT_FALSE(archive.GetFileInfo(header, 0));
  EXPECT_FALSE(archive.ExtractFile(0, kOut));
  EXPECT_EQ(OpenCause(archive, "C:\\missing.zip"), CZipException::ZIP_FILE_ERROR);
  EXPECT_EQ(host::GetLastError(), host::ERROR_FILE_NOT_FOUND);

  ZipFixture fixture;
  fixture.entries = {{.name = "a.txt", .data = "a"}};
  const std::string path = WriteArchive(fixture.Build());
  archive.Open(path);
  // Open on an archive that is already open is ignored and does not throw, even for a missing
  // file.
  archive.Open("C:\\missing.zip");  // already open: nothing happens
  EXPECT_EQ(archive.GetCount(), 1);
  // Index 1 lies past the single entry.
  EXPECT_FALSE(archive.GetFileInfo(header, 1));
  archive.Close();
  EXPECT_FALSE(archive.GetFileInfo(header, 0));
  EXPECT_EQ(archive.GetCount(), 0);
}

TEST(ZipEntryNameTest, DecodesUtf8AndCodePage437) {
  struct Case {
    std::string stored;
    std::uint16_t flags;
    std::string expected;
  };
  // Flag 0x0800 marks a UTF-8 name. Without it, a name that is valid UTF-8 stays as it is, and any
  // other name is read as code page 437: 0x81 becomes C3 BC and 0xE1 becomes C3 9F. In a flagged
  // name that is not valid UTF-8, the bad byte becomes EF BF BD, the replacement character. Both
  // kinds of slash become '\'.
  const Case cases[] = {
      {"caf\xC3\xA9/menu.txt", 0x0800, "caf\xC3\xA9\\menu.txt"},
      {"caf\xC3\xA9.txt", 0, "caf\xC3\xA9.txt"},  // valid UTF-8 without the flag
      {"\x81"
       "ber\\\xE1.txt",
       0,
       "\xC3\xBC"
       "ber\\\xC3\x9F.txt"},                   // code page 437
      {"bad\xFF", 0x0800, "bad\xEF\xBF\xBD"},  // flagged but ill-formed
      {"a/b\\c", 0, "a\\b\\c"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeZipEntryName(c.stored, c.flags), c.expected) << c.stored;
  }
}

TEST_F(ZipArchiveTest, CodePage437NamesLandUnderTheirUnicodeName) {
  ZipFixture fixture;
  fixture.entries = {{.name = "\x81"
                              "ber.txt",
                      .data = "u"}};
  CZipArchive archive;
  archive.Open(WriteArchive(fixture.Build()));
  EXPECT_TRUE(archive.ExtractFile(0, kOut));
  // The file is created under the UTF-8 form of the name, not its raw byte.
  EXPECT_EQ(test::ReadHostFile(OutHost() / "\xC3\xBC"
                                           "ber.txt"),
            "u");
}

// Every truncation and many single-byte corruptions of a small archive end in a clean result:
// an exception of the reader, FALSE, or a correct extraction. Run under the sanitizers in CI.
TEST_F(ZipArchiveTest, TruncatedAndCorruptedArchivesFailCleanly) {
  ZipFixture fixture;
  fixture.entries = {{.name = "dir/", .data = "", .method = 0, .externalAttributes = 0x10},
                     {.name = "dir/a.txt", .data = PatternedData(300)},
                     {.name = "b.bin", .data = "stored bytes", .method = 0}};
  fixture.comment = "note";
  const std::string good = fixture.Build();

  // True when Open succeeded, whatever each extraction did, and false when Open threw; exceptions
  // from ExtractFile are caught because a damaged entry may throw.
  const auto attempt = [&](const std::string& bytes, int run) {
    CZipArchive archive;
    try {
      // A fresh file per run: truncating one file a thousand times is slow on some file systems.
      archive.Open(WriteArchive(bytes, "run" + std::to_string(run) + ".zip"));
      const std::string folder = "C:\\runs\\" + std::to_string(run);
      for (std::uint16_t i = 0; i < archive.GetCount(); ++i) {
        try {
          archive.ExtractFile(i, folder);
        } catch (const CZipException&) {
        }
      }
      return true;
    } catch (const CZipException&) {
      return false;
    }
  };

  int run = 0;
  // Each prefix cuts off at least the last byte of the comment, so the end record never matches
  // the file's end; Open must throw for every cut, the empty file included.
  for (std::size_t cut = 0; cut < good.size(); ++cut) {
    EXPECT_FALSE(attempt(good.substr(0, cut), run++)) << "cut at " << cut;
  }
  for (std::size_t at = 0; at < good.size(); ++at) {
    // Three masks per byte flip the lowest bit, the highest bit or all bits, for three runs per
    // byte; any outcome passes, so long as the run ends normally.
    for (const unsigned char mask : {0x01, 0x80, 0xFF}) {
      std::string bytes = good;
      bytes[at] = static_cast<char>(bytes[at] ^ mask);
      attempt(bytes, run++);
    }
  }
}

// The job's stop request is checked between blocks: asked while the second block of a large
// entry is written, the extraction ends before the third, and the file already there keeps its
// content with no temporary file left beside it.
TEST_F(ZipArchiveTest, AStopRequestEndsAnExtractionBetweenBlocksAndKeepsTheOldFile) {
  // 8 MiB in 64 KiB blocks is 128 blocks, so stopping at the second leaves most of the entry
  // unwritten.
  const std::string big = PatternedData(8 << 20);
  ZipFixture fixture;
  fixture.entries = {{.name = "client.pak", .data = big}};
  fs::create_directories(OutHost());
  std::ofstream(OutHost() / "client.pak", std::ios::binary) << "the old client";

  CZipArchive archive;
  archive.Open(WriteArchive(fixture.Build()));
  std::stop_source stop;
  // The archive checks this token between blocks.
  archive.SetStopRequest(stop.get_token());
  struct Progress {
    std::stop_source* stop;
    int blocks = 0;
  } progress{&stop};
  const auto stopAtSecondBlock = [](DWORD, DWORD, void* user) -> BOOL {
    auto* p = static_cast<Progress*>(user);
    // The stop is requested while the callback for the second block runs, and it is seen before
    // the third block is written.
    if (++p->blocks == 2) p->stop->request_stop();
    return TRUE;
  };
  EXPECT_FALSE(archive.ExtractFile(0, kOut, TRUE, {}, stopAtSecondBlock, &progress, 65536));
  EXPECT_EQ(progress.blocks, 2);
  EXPECT_EQ(host::GetLastError(), host::ERROR_CANCELLED);
  EXPECT_EQ(test::ReadHostFile(OutHost() / "client.pak"), "the old client");
  // No temporary file is left beside the old client.pak, which keeps its content.
  EXPECT_EQ(Listing(OutHost()), (std::vector<std::string>{"client.pak"}));
}

}  // namespace
}  // namespace veliro
