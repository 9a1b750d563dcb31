/*
 * Exercises the emulated registry, whose keys live per root in a text store file inside a
 * temporary prefix. Each test opens or creates keys through RegistryKey, then checks values,
 * names, returned codes and GetLastError, and sometimes the raw store bytes. Some tests write the
 * store file by hand or start writer processes. These show that every call rereads the file, that
 * a malformed file is refused and left untouched, and that concurrent or killed writers lose no
 * reported value. Each fixture instance makes a prefix of its own, so tests never see each other's
 * keys.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ini_registry_writer_process.h"
#include "ini_registry_writer_text.h"
#include "platform/last_error.h"
#include "support/temp_folder.h"

namespace {

using host::RegistryKey;
using host::RegistryRoot;
using host::RegistryValue;
using veliro::test::ReadHostFile;

constexpr RegistryRoot kHklm = RegistryRoot::LocalMachine;
constexpr RegistryRoot kHkcu = RegistryRoot::CurrentUser;

class RegistryTest : public ::testing::Test {
 protected:
  // Path of a store file in the prefix. The default name is the file the LocalMachine tests read
  // and overwrite; the damage test shows that another root keeps a separate file.
  std::filesystem::path StoreFile(std::string_view name = "veliro-machine.reg") const {
    return prefix_.prefix() / std::string(name);
  }
  // Writes the bytes verbatim in binary mode so CR LF and non-text bytes reach the store
  // unchanged. ASSERT_NE returns only from this helper, so the calling test keeps running after a
  // failed open.
  void WriteStoreFile(std::string_view content) const {
    std::FILE* file = std::fopen(StoreFile().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
  }
  // Uses EXPECT rather than ASSERT so it can return a value. On failure the path is printed and
  // the test continues with a key that was never opened.
  static RegistryKey CreateKey(RegistryRoot root, std::string_view path) {
    RegistryKey key;
    EXPECT_EQ(RegistryKey::Create(root, path, key), host::ERROR_SUCCESS) << path;
    return key;
  }
  // On a failed query the EXPECT records the failure and whatever text the empty value holds is
  // returned.
  static std::string QueryText(const RegistryKey& key, std::string_view name) {
    RegistryValue value;
    EXPECT_EQ(key.QueryValue(name, value), host::ERROR_SUCCESS) << name;
    return value.text;
  }

  veliro::test::TempPrefix prefix_;
};

// Lookups fold case, but stored names keep the spelling of their first creation. The second Create
// spells SOFTWARE and Zantor differently yet reuses both, adding only Other and Deep.
TEST_F(RegistryTest, KeysAndValueNamesIgnoreCaseAndKeepTheirFirstSpelling) {
  auto fullData = CreateKey(kHklm, "SOFTWARE\\Zantor\\FULLDATA");
  EXPECT_EQ(fullData.SetValue("FullDataPath", RegistryValue::String("D:\\Full")), 0u);
  CreateKey(kHklm, "software\\ZANTOR\\Other\\Deep");

  RegistryKey opened;
  ASSERT_EQ(RegistryKey::Open(kHklm, "software\\zantor\\fulldata", opened), 0u);
  EXPECT_TRUE(opened.IsOpen());
  // Path() gives the stored spelling, not the one passed to Open.
  EXPECT_EQ(opened.Path(), "SOFTWARE\\Zantor\\FULLDATA");
  EXPECT_EQ(QueryText(opened, "FULLDATAPATH"), "D:\\Full");

  // A write through another handle with other casing replaces the same value instead of adding a
  // second name.
  EXPECT_EQ(opened.SetValue("fulldatapath", RegistryValue::String("E:\\Full")), 0u);
  EXPECT_EQ(QueryText(fullData, "FullDataPath"), "E:\\Full");
  EXPECT_EQ(opened.ValueNames(), std::vector<std::string>{"FullDataPath"});

  RegistryKey zantor;
  // A trailing backslash is accepted, and SubKeyNames lists only direct children, so Deep below
  // Other does not appear.
  ASSERT_EQ(RegistryKey::Open(kHklm, "Software\\Zantor\\", zantor), 0u);
  EXPECT_EQ(zantor.SubKeyNames(), (std::vector<std::string>{"FULLDATA", "Other"}));
}

TEST_F(RegistryTest, OpenOfAMissingKeyOrValueFailsWithFileNotFound) {
  RegistryKey key;
  EXPECT_EQ(RegistryKey::Open(kHklm, "SOFTWARE\\Nobody", key), host::ERROR_FILE_NOT_FOUND);
  // A failed Open also sets the last error and leaves the key closed.
  EXPECT_EQ(host::GetLastError(), host::ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(key.IsOpen());

  key = CreateKey(kHklm, "SOFTWARE\\Somebody");
  RegistryValue value;
  EXPECT_EQ(key.QueryValue("Version", value), host::ERROR_FILE_NOT_FOUND);
  // The empty name is the default value, which is absent until something sets it.
  EXPECT_EQ(key.QueryValue("", value), host::ERROR_FILE_NOT_FOUND);
  // Another root is another store.
  EXPECT_EQ(RegistryKey::Open(kHkcu, "SOFTWARE\\Somebody", key), host::ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, KeepsTypesAndTheDefaultValue) {
  auto key = CreateKey(kHkcu, "Software\\Game");
  RegistryValue binary;
  binary.type = host::REG_BINARY;
  binary.bytes = std::string("\x00\x01\xFF", 3);
  RegistryValue qword;
  // A type number with no named constant here is still kept together with its raw bytes.
  qword.type = 11;
  qword.bytes = "12345678";
  RegistryValue expandable = RegistryValue::String("%ProgramFiles%\\Game");
  expandable.type = host::REG_EXPAND_SZ;
  ASSERT_EQ(key.SetValue("", RegistryValue::String("default text")), 0u);
  ASSERT_EQ(key.SetValue("Version", RegistryValue::Dword(5000001)), 0u);
  ASSERT_EQ(key.SetValue("Bytes", binary), 0u);
  ASSERT_EQ(key.SetValue("Wide", qword), 0u);
  ASSERT_EQ(key.SetValue("Expand", expandable), 0u);

  RegistryValue value;
  ASSERT_EQ(key.QueryValue("", value), 0u);
  EXPECT_EQ(value.type, host::REG_SZ);
  EXPECT_EQ(value.text, "default text");
  // Value names match regardless of case on query too.
  ASSERT_EQ(key.QueryValue("version", value), 0u);
  EXPECT_EQ(value.type, host::REG_DWORD);
  EXPECT_EQ(value.number, 5000001u);
  ASSERT_EQ(key.QueryValue("Bytes", value), 0u);
  EXPECT_EQ(value.type, host::REG_BINARY);
  EXPECT_EQ(value.bytes, binary.bytes);
  ASSERT_EQ(key.QueryValue("Wide", value), 0u);
  EXPECT_EQ(value.type, 11u);
  EXPECT_EQ(value.bytes, qword.bytes);
  ASSERT_EQ(key.QueryValue("Expand", value), 0u);
  EXPECT_EQ(value.type, host::REG_EXPAND_SZ);
  EXPECT_EQ(value.text, expandable.text);

  std::string text;
  // QueryString reads only text values: the DWORD under Version gives ERROR_INVALID_DATA, while
  // the default string succeeds.
  EXPECT_EQ(key.QueryString("Version", 256, text), host::ERROR_INVALID_DATA);
  EXPECT_EQ(key.QueryString("", 256, text), 0u);
  EXPECT_EQ(text, "default text");
}

TEST_F(RegistryTest, QueryStringMeasuresTheBufferInUtf16Bytes) {
  auto key = CreateKey(kHklm, "SOFTWARE\\Game");
  const std::string euro = "\xE2\x82\xAC";        // one UTF-16 unit
  const std::string clef = "\xF0\x9D\x84\x9E";    // two UTF-16 units
  // Capacity counts UTF-16 bytes including the terminator. 127 letters plus terminator are 128
  // units, 256 bytes, and fit; 128 letters need 258. 259 letters need exactly 520. 125 letters
  // plus the euro sign and terminator are 127 units, 254 bytes; the clef takes two units and so
  // needs 256. An empty string still needs 2 bytes, so capacity 0 fails.
  const struct {
    std::string text;
    std::size_t capacity;
    DWORD expected;
  } cases[] = {
      {std::string(127, 'a'), 256, host::ERROR_SUCCESS},
      {std::string(128, 'a'), 256, host::ERROR_MORE_DATA},
      {std::string(259, 'a'), 520, host::ERROR_SUCCESS},
      {std::string(125, 'a') + euro, 254, host::ERROR_SUCCESS},
      {std::string(125, 'a') + clef, 254, host::ERROR_MORE_DATA},
      {"", 2, host::ERROR_SUCCESS},
      {"", 0, host::ERROR_MORE_DATA},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(key.SetValue("InstallPath", RegistryValue::String(c.text)), 0u);
    // Preset to stale text to show that a failure clears the output rather than leaving it.
    std::string out = "stale";
    EXPECT_EQ(key.QueryString("InstallPath", c.capacity, out), c.expected)
        << c.text.size() << " bytes into " << c.capacity;
    // The returned code is also left as the last error, success included.
    EXPECT_EQ(host::GetLastError(), c.expected);
    EXPECT_EQ(out, c.expected == host::ERROR_SUCCESS ? c.text : "");
  }
}

TEST_F(RegistryTest, DeletesValuesKeysAndTrees) {
  auto game = CreateKey(kHklm, "SOFTWARE\\Game");
  auto child = CreateKey(kHklm, "SOFTWARE\\Game\\Child\\Grandchild");
  CreateKey(kHklm, "SOFTWARE\\GameTwo");
  ASSERT_EQ(game.SetValue("Execute", RegistryValue::String("x")), 0u);

  EXPECT_EQ(game.DeleteValue("EXECUTE"), 0u);
  // Names match without case, so deleting EXECUTE removed the value and a second delete finds
  // nothing.
  EXPECT_EQ(game.DeleteValue("Execute"), host::ERROR_FILE_NOT_FOUND);

  // DeleteKey refuses a key that still has subkeys, and the refusal leaves the whole subtree in
  // place.
  EXPECT_EQ(RegistryKey::DeleteKey(kHklm, "SOFTWARE\\Game"), host::ERROR_ACCESS_DENIED);
  RegistryKey probe;
  EXPECT_EQ(RegistryKey::Open(kHklm, "SOFTWARE\\Game\\Child\\Grandchild", probe), 0u);
  // A leaf key is removed through a differently cased path; a second removal then finds nothing.
  EXPECT_EQ(RegistryKey::DeleteKey(kHklm, "software\\game\\child\\grandchild"), 0u);
  EXPECT_EQ(RegistryKey::DeleteKey(kHklm, "SOFTWARE\\Game\\Child\\Grandchild"),
            host::ERROR_FILE_NOT_FOUND);
  // A handle to a deleted key reports it instead of writing to a key that is gone.
  EXPECT_EQ(child.SetValue("x", RegistryValue::Dword(1)), host::ERROR_KEY_DELETED);

  // Recreates a child so the tree below Game is not empty when DeleteTree runs.
  CreateKey(kHklm, "SOFTWARE\\Game\\Child\\Again");
  // DeleteTree removes the key and every descendant, matching the path without regard to case.
  EXPECT_EQ(RegistryKey::DeleteTree(kHklm, "SOFTWARE\\GAME"), 0u);
  EXPECT_EQ(RegistryKey::Open(kHklm, "SOFTWARE\\Game\\Child", probe), host::ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegistryKey::Open(kHklm, "SOFTWARE\\Game", probe), host::ERROR_FILE_NOT_FOUND);
  // A key whose name starts like the deleted one is not below it.
  EXPECT_EQ(RegistryKey::Open(kHklm, "SOFTWARE\\GameTwo", probe), 0u);
  EXPECT_EQ(RegistryKey::DeleteTree(kHklm, "SOFTWARE\\Game"), host::ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, StoreFileIsReadableTextThatSurvivesAReload) {
  auto key = CreateKey(kHklm, "SOFTWARE\\Zantor\\FULLDATA");
  // Holds quotes, backslashes, CR LF, a tab, a control byte and multi-byte UTF-8, to test escaping
  // in both directions.
  const std::string awkward = "say \"hi\"\\ C:\\x\r\nnext\tline \x01 \xC3\xA9";
  ASSERT_EQ(key.SetValue("FullDataPath", RegistryValue::String("D:\\Full Data")), 0u);
  ASSERT_EQ(key.SetValue("Odd \"name\"", RegistryValue::String(awkward)), 0u);
  ASSERT_EQ(key.SetValue("Version", RegistryValue::Dword(0x4C4B41)), 0u);

  const std::string file = ReadHostFile(StoreFile());
  // In the store, backslashes in key paths and texts are doubled, texts are quoted, and a DWORD is
  // written as eight lowercase hex digits.
  EXPECT_NE(file.find("[SOFTWARE\\\\Zantor\\\\FULLDATA]\n"), std::string::npos) << file;
  EXPECT_NE(file.find("\"FullDataPath\"=\"D:\\\\Full Data\"\n"), std::string::npos) << file;
  EXPECT_NE(file.find("\"Version\"=dword:004c4b41\n"), std::string::npos) << file;

  // Every call reads the store afresh, so what a person wrote into the file is what a key sees.
  WriteStoreFile(file + "\n; added by hand\n[SOFTWARE\\\\Hand]\r\n@=\"by hand\"\r\n");
  RegistryKey reopened;
  ASSERT_EQ(RegistryKey::Open(kHklm, "SOFTWARE\\Zantor\\FullData", reopened), 0u);
  // The odd name is found with other casing, and the awkward text comes back byte for byte after
  // the file was rewritten.
  EXPECT_EQ(QueryText(reopened, "odd \"NAME\""), awkward);
  EXPECT_EQ(QueryText(reopened, "FullDataPath"), "D:\\Full Data");
  // The hand-added section uses CR LF line ends, a ';' comment line and @ for the default value,
  // and the reader accepts all of them.
  RegistryKey hand;
  ASSERT_EQ(RegistryKey::Open(kHklm, "Software\\Hand", hand), 0u);
  EXPECT_EQ(QueryText(hand, ""), "by hand");
}

TEST_F(RegistryTest, DamagedStoreIsReportedAndNeverReplaced) {
  const char* damaged[] = {
      "[SOFTWARE\\\\Game]\n\"a\"=\"b\"\n",                       // no format line
      "VeliroRegistry 1\n\"a\"=\"b\"\n",                          // value outside any key
      "VeliroRegistry 1\n[SOFTWARE\\\\Game]\n\"a\"=\"b\n",        // unterminated text
      "VeliroRegistry 1\n[SOFTWARE\\\\Game]\n\"a\"=\"b\\q\"\n",   // unknown escape
      "VeliroRegistry 1\n[SOFTWARE\\\\Game]\n\"a\"=dword:12\n",   // short number
      "VeliroRegistry 1\n[SOFTWARE\\\\Game]\n\"a\"=hex(3):01,\n", // dangling byte separator
      "VeliroRegistry 1\n[SOFTWARE\\\\Game\n",                    // open section
      "\xFF\xFE[\x01",                                          // not text at all
  };
  // Each malformed text is written as the store. Open, Create and DeleteTree all answer
  // ERROR_BADDB, and afterwards the file must still hold exactly those bytes.
  for (const std::string content : damaged) {
    SCOPED_TRACE(content);
    WriteStoreFile(content);
    RegistryKey key;
    EXPECT_EQ(RegistryKey::Open(kHklm, "SOFTWARE\\Game", key), host::ERROR_BADDB);
    EXPECT_EQ(host::GetLastError(), host::ERROR_BADDB);
    EXPECT_EQ(RegistryKey::Create(kHklm, "SOFTWARE\\Game", key), host::ERROR_BADDB);
    EXPECT_EQ(RegistryKey::DeleteTree(kHklm, "SOFTWARE"), host::ERROR_BADDB);
    EXPECT_EQ(ReadHostFile(StoreFile()), content);
  }
  // The other roots are separate files and still work.
  CreateKey(kHkcu, "Software\\Fine");
}

TEST_F(RegistryTest, RootNamesAreRecognisedWithoutRegardToCase) {
  EXPECT_EQ(host::RegistryRootFromName("HKLM"), kHklm);
  EXPECT_EQ(host::RegistryRootFromName("hkey_local_machine"), kHklm);
  EXPECT_EQ(host::RegistryRootFromName("hkcu"), kHkcu);
  EXPECT_EQ(host::RegistryRootFromName("HKEY_CURRENT_USER"), kHkcu);
  EXPECT_EQ(host::RegistryRootFromName("HkCr"), RegistryRoot::ClassesRoot);
  EXPECT_EQ(host::RegistryRootFromName("HKEY_CLASSES_ROOT"), RegistryRoot::ClassesRoot);
  // Only the three roots are known; HKU and the empty name give no root.
  EXPECT_EQ(host::RegistryRootFromName("HKU"), std::nullopt);
  EXPECT_EQ(host::RegistryRootFromName(""), std::nullopt);
}

TEST_F(RegistryTest, TwoProcessesWritingOneKeyLoseNothing) {
  constexpr long kWrites = 100;
  {
    // Both writers target one key under two spellings, each adding kWrites values named by its
    // prefix and index. The inner block waits for both writers before the key is read.
    veliro::test::WriterProcess first({"reg", "Software\\Shared", "first", std::to_string(kWrites)});
    veliro::test::WriterProcess second({"reg", "SOFTWARE\\shared", "second", std::to_string(kWrites)});
    EXPECT_EQ(first.Wait(), 0);
    EXPECT_EQ(second.Wait(), 0);
  }
  RegistryKey key;
  ASSERT_EQ(RegistryKey::Open(kHkcu, "Software\\Shared", key), 0u);
  // 2 * kWrites = 200 names means no value that either writer added was dropped.
  EXPECT_EQ(key.ValueNames().size(), static_cast<std::size_t>(2 * kWrites));
  for (long n = 0; n < kWrites; ++n) {
    EXPECT_EQ(QueryText(key, "first" + std::to_string(n)), veliro::test::ValueText(n));
    EXPECT_EQ(QueryText(key, "second" + std::to_string(n)), veliro::test::ValueText(n));
  }
}

TEST_F(RegistryTest, AWriterKilledMidWriteLeavesEveryCompletedValue) {
  // Each round lets a writer run for a while and kills it at a different moment of a write. A
  // completed write is one it reported; meanwhile this process reads the store unlocked, as other
  // launcher processes do, and must never find it incomplete.
  constexpr int kRounds = 12;
  // Holds each prefix with its number of reported writes, stored as last index + 1 because indices
  // start at 0.
  std::vector<std::pair<std::string, long>> completed;  // value prefix, writes reported
  for (int round = 0; round < kRounds; ++round) {
    const std::string prefix = "round" + std::to_string(round) + "-";
    veliro::test::WriterProcess writer({"reg", "Software\\Durable", prefix, "1000000"});
    long last = -1;
    // Waits until write index 3 + 5 * round is reported, from 3 in round 0 to 58 in round 11, so
    // the rounds kill after different amounts of data. Each Open in between must not meet a
    // damaged store.
    while (last < 3 + round * 5) {
      const auto n = writer.NextCompleted();
      ASSERT_TRUE(n.has_value()) << "the writer stopped early";
      last = *n;
      RegistryKey probe;
      ASSERT_EQ(RegistryKey::Open(kHkcu, "Software\\Durable", probe), host::ERROR_SUCCESS);
    }
    // Pauses round * 137 % 1000 microseconds, for example 137 in round 1 and 96 in round 8, to
    // shift where within a write the kill lands.
    std::this_thread::sleep_for(std::chrono::microseconds(round * 137 % 1000));
    writer.Kill();
    while (const auto n = writer.NextCompleted()) last = *n;  // reported before the kill landed
    // A death by SIGKILL is reported as 128 plus the signal number, as shells do.
    EXPECT_EQ(writer.Wait(), 128 + SIGKILL);
    completed.emplace_back(prefix, last + 1);
  }

  RegistryKey key;
  ASSERT_EQ(RegistryKey::Open(kHkcu, "Software\\Durable", key), host::ERROR_SUCCESS);
  for (const auto& [prefix, count] : completed) {
    for (long n = 0; n < count; ++n) {
      // ASSERT stops at the first lost value rather than listing every later one.
      ASSERT_EQ(QueryText(key, prefix + std::to_string(n)), veliro::test::ValueText(n))
          << prefix << n;
    }
  }
  // The store takes further writes after the kills.
  EXPECT_EQ(key.SetValue("after", RegistryValue::Dword(1)), host::ERROR_SUCCESS);
}

}  // namespace
