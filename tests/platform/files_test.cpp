#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/last_error.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using veliro::test::ReadHostFile;
using veliro::test::TempPrefix;

namespace {

// Each test gets its own TempPrefix, so drive C starts empty; the entry counts below rely on that.
class Files : public ::testing::Test {
 protected:
  TempPrefix prefix;
  // Writes content below the prefix's drive C and creates the parent folders. For example,
  // "game\\a.dll" becomes driveC()/game/a.dll after the backslashes are turned into slashes.
  void Put(const char* relative, std::string_view content) {
    std::string hostRelative(relative);
    std::replace(hostRelative.begin(), hostRelative.end(), '\\', '/');
    const auto path = prefix.driveC() / hostRelative;
    fs::create_directories(path.parent_path());
    veliro::test::TempFolder::WriteHost(path, content);
  }
};

// Read-only and system attributes set through the API must read back unchanged. Read-only must
// also block delete, read-write open and replacement, so the content stays "x".
TEST_F(Files, AttributesAreKeptOnTheHostAndReadBack) {
  Put("game\\a.dll", "x");
  EXPECT_EQ(host::GetFileAttributes("C:\\game\\a.dll"), host::FILE_ATTRIBUTE_NORMAL);

  const DWORD readOnlySystem = host::FILE_ATTRIBUTE_READONLY | host::FILE_ATTRIBUTE_SYSTEM;
  ASSERT_TRUE(host::SetFileAttributes("C:\\game\\a.dll", readOnlySystem));
  EXPECT_EQ(host::GetFileAttributes("C:\\game\\a.dll"), readOnlySystem);
  // Read-only is the host's own permission bit, visible to every other tool.
  EXPECT_EQ(fs::status(prefix.driveC() / "game/a.dll").permissions() & fs::perms::owner_write,
            fs::perms::none);
  // Windows refuses to delete or overwrite a read-only file, even for an administrator.
  EXPECT_FALSE(host::DeleteFile("C:\\game\\a.dll"));
  EXPECT_EQ(host::GetLastError(), host::ERROR_ACCESS_DENIED);
  EXPECT_FALSE(host::File::Open("C:\\game\\a.dll", host::File::Mode::ReadWrite).has_value());
  EXPECT_FALSE(host::ReplaceFileContent("C:\\game\\a.dll", "new"));
  EXPECT_EQ(ReadHostFile(prefix.driveC() / "game/a.dll"), "x");

  ASSERT_TRUE(host::SetFileAttributes("C:\\game\\a.dll", host::FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(host::GetFileAttributes("C:\\game\\a.dll"), host::FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(host::DeleteFile("C:\\game\\a.dll"));

  // A read-only folder still takes new files, as on Windows.
  ASSERT_TRUE(host::SetFileAttributes("C:\\game", host::FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(host::GetFileAttributes("C:\\game"),
            host::FILE_ATTRIBUTE_DIRECTORY | host::FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(host::ReplaceFileContent("C:\\game\\b.txt", "b"));

  // A missing file in an existing folder gives ERROR_FILE_NOT_FOUND, while a missing folder on the
  // way gives ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(host::GetFileAttributes("C:\\game\\missing"), host::INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(host::GetLastError(), host::ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(host::GetFileAttributes("C:\\nofolder\\missing"), host::INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(host::GetLastError(), host::ERROR_PATH_NOT_FOUND);
}

// All three times, including the sub-second parts passed to FileTimeFromUnix and the raw tick
// count for the creation time, must come back exactly as set.
TEST_F(Files, TimesRoundTripInUtcIncludingTheCreationTime) {
  Put("t.txt", "x");
  // 2021-03-05 09:07:03.1234567 UTC
  const FILETIME creation{132593440231234567ULL};
  const FILETIME access = host::FileTimeFromUnix(1600000000, 500);
  const FILETIME write = host::FileTimeFromUnix(1500000000, 123456700);
  ASSERT_TRUE(host::SetFileTimes("C:\\t.txt", &creation, &access, &write));
  auto times = host::GetFileTimes("C:\\t.txt");
  ASSERT_TRUE(times.has_value());
  EXPECT_EQ(times->creation, creation);
  EXPECT_EQ(times->lastAccess, access);
  EXPECT_EQ(times->lastWrite, write);
  // Converting back to Unix seconds drops the sub-second part: 1500000000 s plus 123456700 gives
  // 1500000000.
  EXPECT_EQ(host::UnixSecondsFromFileTime(write), 1500000000);

  // Only the given times change.
  const FILETIME later = host::FileTimeFromUnix(1700000000);
  ASSERT_TRUE(host::SetFileTimes("C:\\t.txt", nullptr, nullptr, &later));
  times = host::GetFileTimes("C:\\t.txt");
  EXPECT_EQ(times->creation, creation);
  EXPECT_EQ(times->lastAccess, access);
  EXPECT_EQ(times->lastWrite, later);
}

// CreateDirectory makes one level only and fails on an existing folder or a missing parent.
// CreateDirectories makes every missing level and succeeds again when all of them already exist.
TEST_F(Files, FoldersFollowTheWindowsResults) {
  EXPECT_TRUE(host::CreateDirectory("C:\\one"));
  EXPECT_FALSE(host::CreateDirectory("C:\\one"));
  EXPECT_EQ(host::GetLastError(), host::ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(host::CreateDirectory("C:\\missing\\two"));
  EXPECT_EQ(host::GetLastError(), host::ERROR_PATH_NOT_FOUND);
  EXPECT_TRUE(host::CreateDirectories("C:\\missing\\two\\three"));
  EXPECT_TRUE(host::CreateDirectories("C:\\missing\\two\\three"));

  Put("one\\f.txt", "x");
  // A folder that still holds a file cannot be removed. The second delete of the same file reports
  // ERROR_FILE_NOT_FOUND.
  EXPECT_FALSE(host::RemoveDirectory("C:\\one"));
  EXPECT_EQ(host::GetLastError(), host::ERROR_DIR_NOT_EMPTY);
  EXPECT_TRUE(host::DeleteFile("C:\\one\\f.txt"));
  EXPECT_FALSE(host::DeleteFile("C:\\one\\f.txt"));
  EXPECT_EQ(host::GetLastError(), host::ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(host::RemoveDirectory("C:\\one"));
  EXPECT_FALSE(host::PathExists("C:\\one"));
}

// With the third argument true, CopyFile fails with ERROR_FILE_EXISTS and keeps the old target.
// With false it overwrites the target and gives it the source's last-write time.
TEST_F(Files, CopyWithoutOverwriteKeepsTheExistingTarget) {
  Put("src.bin", "new content");
  Put("dst.bin", "old");
  const FILETIME stamp = host::FileTimeFromUnix(1400000000);
  ASSERT_TRUE(host::SetFileTimes("C:\\src.bin", nullptr, nullptr, &stamp));

  EXPECT_FALSE(host::CopyFile("C:\\src.bin", "C:\\dst.bin", true));
  EXPECT_EQ(host::GetLastError(), host::ERROR_FILE_EXISTS);
  EXPECT_EQ(ReadHostFile(prefix.driveC() / "dst.bin"), "old");

  EXPECT_TRUE(host::CopyFile("C:\\src.bin", "C:\\dst.bin", false));
  EXPECT_EQ(ReadHostFile(prefix.driveC() / "dst.bin"), "new content");
  EXPECT_EQ(host::GetFileTimes("C:\\dst.bin")->lastWrite, stamp);
  EXPECT_TRUE(host::CopyFile("C:\\src.bin", "C:\\fresh.bin", true));

  EXPECT_FALSE(host::CopyFile("C:\\none.bin", "C:\\x.bin", false));
  EXPECT_EQ(host::GetLastError(), host::ERROR_FILE_NOT_FOUND);
  // No temporary file is left behind by any of this.
  std::size_t entries = 0;
  // Three entries are expected: src.bin, dst.bin and fresh.bin. The failed copy to x.bin must have
  // created nothing.
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(prefix.driveC())) ++entries;
  EXPECT_EQ(entries, 3u);
}

// With the last argument false, MoveFile onto an existing file fails with ERROR_ALREADY_EXISTS.
// With true it replaces b.txt and removes a.txt.
TEST_F(Files, MoveRefusesToReplaceUnlessAsked) {
  Put("a.txt", "a");
  Put("b.txt", "b");
  EXPECT_FALSE(host::MoveFile("C:\\a.txt", "C:\\b.txt", false));
  EXPECT_EQ(host::GetLastError(), host::ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(host::MoveFile("C:\\a.txt", "C:\\b.txt", true));
  EXPECT_EQ(ReadHostFile(prefix.driveC() / "b.txt"), "a");
  EXPECT_FALSE(host::PathExists("C:\\a.txt"));
}

// Patterns match regardless of case, and "*.*" also matches names without a dot, such as "readme"
// and the folder Data. An empty result sets ERROR_FILE_NOT_FOUND, or ERROR_PATH_NOT_FOUND when the
// folder itself is missing.
TEST_F(Files, FindMatchesWildcardsWithoutRegardToCase) {
  for (const char* name : {"Client.exe", "client.cfg", "readme", "Data\\x.pak"}) Put(name, "1");
  const auto names = [](const std::vector<host::FindData>& found) {
    std::vector<std::string> out;
    for (const auto& f : found) out.push_back(f.name);
    std::sort(out.begin(), out.end());
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(names(host::FindFiles("C:\\*.*")), (V{"Client.exe", "Data", "client.cfg", "readme"}));
  EXPECT_EQ(names(host::FindFiles("C:\\CLIENT.*")), (V{"Client.exe", "client.cfg"}));
  EXPECT_EQ(names(host::FindFiles("C:\\client.c?g")), (V{"client.cfg"}));
  // A pattern with no wildcard that names a folder finds that folder itself, flagged as a
  // directory.
  const auto dirs = host::FindFiles("C:\\Data");
  ASSERT_EQ(dirs.size(), 1u);
  EXPECT_TRUE(dirs[0].attributes & host::FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_TRUE(host::FindFiles("C:\\*.none").empty());
  EXPECT_EQ(host::GetLastError(), host::ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(host::FindFiles("C:\\nofolder\\*").empty());
  EXPECT_EQ(host::GetLastError(), host::ERROR_PATH_NOT_FOUND);
}

// A listing reads stored attributes only in folders where the launcher stored one; every way of
// storing one (or moving a file that has one) must leave its folder saying so.
TEST_F(Files, FindSeesStoredAttributesAndTimesHoweverTheyCame) {
  // Each folder gets its stored state in a different way: SetFileAttributes, SetFileTimes,
  // CopyFile, MoveFile into a fresh folder, and a committed FileReplacement. Files in plain and
  // new\keep are never touched.
  for (const char* name : {"set\\a", "times\\a", "copy\\a", "moved\\a", "plain\\a", "new\\keep"}) Put(name, "1");
  const FILETIME creation = host::FileTimeFromUnix(946684800, 0);  // 2000-01-01
  ASSERT_TRUE(host::SetFileAttributes("C:\\set\\a", host::FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(host::SetFileTimes("C:\\times\\a", &creation, nullptr, nullptr));
  ASSERT_TRUE(host::CopyFile("C:\\set\\a", "C:\\copy\\b", true));
  ASSERT_TRUE(host::SetFileAttributes("C:\\moved\\a", host::FILE_ATTRIBUTE_SYSTEM));
  fs::create_directories(prefix.driveC() / "target");
  ASSERT_TRUE(host::MoveFile("C:\\moved\\a", "C:\\target\\a", false));
  // Begin prepares a replacement for a file that does not exist yet; Commit creates C:\new\b with
  // the archive attribute from the options.
  auto replacement = host::FileReplacement::Begin("C:\\new\\b");
  ASSERT_TRUE(replacement);
  host::FileReplacement::CommitOptions options;
  options.attributes = host::FILE_ATTRIBUTE_ARCHIVE;
  options.sync = false;
  ASSERT_TRUE(replacement->Commit(options));

  // Returns the single match for a pattern, or a default FindData when there is none or more than
  // one. That way a missing file fails the comparisons below instead of indexing an empty vector.
  const auto entry = [](const char* pattern) {
    const auto found = host::FindFiles(pattern);
    return found.size() == 1 ? found[0] : host::FindData{};
  };
  EXPECT_EQ(entry("C:\\set\\a").attributes, host::FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(entry("C:\\times\\a").times.creation.ticks, creation.ticks);
  EXPECT_EQ(entry("C:\\copy\\b").attributes, host::FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(entry("C:\\target\\a").attributes, host::FILE_ATTRIBUTE_SYSTEM);
  EXPECT_EQ(entry("C:\\new\\b").attributes, host::FILE_ATTRIBUTE_ARCHIVE);
  // new\keep shares its folder with the committed replacement, yet must still read as normal
  // rather than archive.
  EXPECT_EQ(entry("C:\\new\\keep").attributes, host::FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(entry("C:\\plain\\a").attributes, host::FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(entry("C:\\plain\\a").size, 1u);
}

// Size and last-write time come from one call. A folder is refused with ERROR_ACCESS_DENIED and a
// missing file with ERROR_FILE_NOT_FOUND.
TEST_F(Files, SizeAndLastWriteComeInOneQuery) {
  Put("data\\a.pak", "12345");
  const FILETIME written = host::FileTimeFromUnix(1'700'000'000, 0);
  ASSERT_TRUE(host::SetFileTimes("C:\\data\\a.pak", nullptr, nullptr, &written));
  const auto state = host::GetFileSizeAndLastWrite("C:\\data\\a.pak");
  ASSERT_TRUE(state);
  EXPECT_EQ(state->size, 5u);
  EXPECT_EQ(state->lastWrite.ticks, written.ticks);
  EXPECT_FALSE(host::GetFileSizeAndLastWrite("C:\\data"));
  EXPECT_EQ(host::GetLastError(), host::ERROR_ACCESS_DENIED);
  EXPECT_FALSE(host::GetFileSizeAndLastWrite("C:\\data\\missing"));
  EXPECT_EQ(host::GetLastError(), host::ERROR_FILE_NOT_FOUND);
}

TEST_F(Files, SizesAndPositionsAre64Bit) {
  // 5 << 30 is 5368709120 bytes, beyond 32 bits. After the four-byte tail, size and position must
  // both be 5368709124.
  const std::uint64_t fiveGiB = 5ULL << 30;
  {
    auto file = host::File::Open("C:\\big.bin", host::File::Mode::CreateAlways);
    ASSERT_TRUE(file.has_value());
    ASSERT_TRUE(file->Truncate(fiveGiB));   // sparse: nothing is written
    ASSERT_TRUE(file->SeekToEnd());
    ASSERT_TRUE(file->Write("tail"));
    EXPECT_EQ(file->Position(), fiveGiB + 4);
  }
  // The writing handle is closed at the end of the scope above before the size is queried and the
  // file is reopened for reading.
  EXPECT_EQ(host::GetFileSize("C:\\big.bin"), fiveGiB + 4);
  auto file = host::File::Open("C:\\big.bin", host::File::Mode::Read);
  char tail[4];
  ASSERT_TRUE(file->ReadAt(fiveGiB, tail, 4));
  EXPECT_EQ(std::string(tail, 4), "tail");
  // Only 2 bytes remain at fiveGiB + 2, so a 4-byte read cannot be met in full and fails.
  EXPECT_FALSE(file->ReadAt(fiveGiB + 2, tail, 4));

  // The drive C root must report its space. Free space for the caller must not exceed total free
  // space, and a missing folder gives no result.
  const auto space = host::GetDiskFreeSpace("C:\\");
  ASSERT_TRUE(space.has_value());
  EXPECT_GT(space->totalBytes, 0u);
  EXPECT_LE(space->freeBytesForCaller, space->totalFreeBytes);
  EXPECT_FALSE(host::GetDiskFreeSpace("C:\\no\\such\\folder").has_value());
}

TEST_F(Files, ReplaceWritesTheWholeContentOrNothing) {
  EXPECT_TRUE(host::ReplaceFileContent("C:\\cfg.ini", "first"));
  EXPECT_TRUE(host::ReplaceFileContent("C:\\cfg.ini", "second"));
  EXPECT_EQ(host::ReadWholeFile("C:\\cfg.ini"), "second");
  // A folder that does not exist: nothing is created anywhere.
  EXPECT_FALSE(host::ReplaceFileContent("C:\\none\\cfg.ini", "x"));
  EXPECT_EQ(host::GetLastError(), host::ERROR_PATH_NOT_FOUND);
  // cfg.ini must be the only entry; a second one would be a stray file from the two replacements
  // or the failed one.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(prefix.driveC())) ++entries;
  EXPECT_EQ(entries, 1u);
  // CreateNew refuses a file that already exists and reports ERROR_FILE_EXISTS.
  EXPECT_FALSE(host::File::Open("C:\\cfg.ini", host::File::Mode::CreateNew).has_value());
  EXPECT_EQ(host::GetLastError(), host::ERROR_FILE_EXISTS);
}

}  // namespace
