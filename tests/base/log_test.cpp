/*
 * Checks the launcher log, where LogFile::Create opens a file and WriteLog (printf-style) or
 * WriteLogText (literal text) appends records to it. Each record is stored as UTF-16LE after a
 * byte-order mark, ends in CR LF, is on disk as soon as the call returns, and has the form
 * [MM/DD/YYYY::hh:mm:ss], tab, [tag][line], tab, [MSG]text. The tests also cover cutting long
 * text, records from several threads, calls made with a null log, and ShowMessageBox going through
 * an installed face.
 */
#include "base/log.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "base/message_box.h"
#include "platform/text.h"
#include "support/temp_folder.h"
#include "support/recording_face.h"

using veliro::test::ReadHostFile;
using veliro::test::TempFolder;

namespace {

// The log's lines as UTF-8, after checking the byte-order mark and that every line ends in CR LF.
std::vector<std::string> ReadLogLines(const std::filesystem::path& path) {
  const std::string bytes = ReadHostFile(path);
  EXPECT_EQ(bytes.substr(0, 2), host::kUtf16LeBom);
  // The bytes after the two-byte mark are decoded from UTF-16LE and turned into UTF-8 so the tests
  // can compare ordinary strings.
  const std::string text = host::Utf16ToUtf8Lossy(host::Utf16LeBytesToString(bytes.substr(2)));
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "record without CR LF";
    // A last piece with no CR LF fails the test and ends the loop instead of being dropped
    // quietly.
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

TEST(Log, RecordsHaveTheLauncherFormatAndAreOnDiskAfterEveryCall) {
  TempFolder folder;
  const auto path = folder.path() / "VeliroOnlineLauncher.log";
  auto log = veliro::LogFile::Create(path.string());
  ASSERT_NE(log, nullptr);

  veliro::WriteLog(log.get(), "CVAVezedudoApp::InitInstance", 72, "Launcher is started.");
  // Read while the file is still open: the record was flushed.
  auto lines = ReadLogLines(path);
  ASSERT_EQ(lines.size(), 1u);
  const std::regex record(
      R"(\[\d\d/\d\d/\d{4}::\d\d:\d\d:\d\d\]\t\[CVAVezedudoApp::InitInstance\]\[72\]\t\[MSG\]Launcher is started\.)");
  EXPECT_TRUE(std::regex_match(lines[0], record)) << lines[0];

  veliro::WriteLog(log.get(), "CPatch::Do", 9, "%s (%d) 죄송합니다.", "file", 112);
  veliro::WriteLogText(log.get(), "CFileCheck::Action", 10, "100% done %s");
  lines = ReadLogLines(path);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[1].find("[MSG]file (112) 죄송합니다."), std::string::npos);
  EXPECT_NE(lines[2].find("[MSG]100% done %s"), std::string::npos);   // relayed text is literal
}

TEST(Log, TimeStampPadsEveryFieldButTheYear) {
  struct Case {
    int year, month, day, hour, minute, second;
    const char* expected;
  } cases[] = {
      {2021, 3, 5, 9, 7, 3, "[03/05/2021::09:07:03]"},
      {2024, 1, 2, 1, 7, 9, "[01/02/2024::01:07:09]"},
      {2026, 12, 31, 23, 59, 10, "[12/31/2026::23:59:10]"},
      {999, 10, 10, 0, 0, 0, "[10/10/999::00:00:00]"},
  };
  for (const auto& c : cases) {
    std::tm tm{};
    tm.tm_year = c.year - 1900;
    tm.tm_mon = c.month - 1;
    tm.tm_mday = c.day;
    tm.tm_hour = c.hour;
    tm.tm_min = c.minute;
    tm.tm_sec = c.second;
    EXPECT_EQ(veliro::FormatLogTimeStamp(tm), c.expected);
  }
}

TEST(Log, LongMessagesAndRecordsAreCutButStillEndTheLine) {
  TempFolder folder;
  const auto path = folder.path() / "cut.log";
  auto log = veliro::LogFile::Create(path.string());
  const std::string longMessage(3000, 'm');
  veliro::WriteLog(log.get(), "T::f", 1, "%s", longMessage.c_str());
  const std::string longTag(6000, 't');
  veliro::WriteLog(log.get(), longTag.c_str(), 2, "x");
  // Multibyte text is cut between characters, never inside one.
  std::string korean;
  for (int i = 0; i < 3000; ++i) korean += "가";
  veliro::WriteLogText(log.get(), "T::g", 3, korean);

  const auto lines = ReadLogLines(path);
  ASSERT_EQ(lines.size(), 3u);
  const auto message = lines[0].substr(lines[0].find("[MSG]") + 5);
  // 3000 'm' characters are cut to a 2599-character message; since they are ASCII, the byte count
  // equals the UTF-16 count.
  EXPECT_EQ(message.size(), 2599u);
  // The 6000-character tag makes the whole record too long, so the line is cut to 5199 UTF-16
  // units and still ends in CR LF.
  EXPECT_EQ(host::Utf16Length(lines[1]), 5199u);
  // Each Korean character is one UTF-16 unit but three UTF-8 bytes, so the 2599-unit cut must fall
  // between characters for the line to stay valid UTF-8.
  EXPECT_EQ(host::Utf16Length(lines[2].substr(lines[2].find("[MSG]") + 5)), 2599u);
  EXPECT_TRUE(host::IsValidUtf8(lines[2]));
}

TEST(Log, RecordsFromManyThreadsNeverInterleave) {
  TempFolder folder;
  const auto path = folder.path() / "threads.log";
  auto log = veliro::LogFile::Create(path.string());
  constexpr int kThreads = 4;
  constexpr int kRecords = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRecords; ++i) {
        veliro::WriteLog(log.get(), "Worker::Run", t, "thread %d record %d %s", t, i,
                         std::string(200, static_cast<char>('a' + t)).c_str());
      }
    });
  }
  for (auto& thread : threads) thread.join();

  const auto lines = ReadLogLines(path);
  // 4 threads × 300 records gives exactly 1200 lines, so no record may be lost or split across
  // lines.
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kRecords));
  const std::regex record(R"(.*\[Worker::Run\]\[(\d)\]\t\[MSG\]thread (\d) record (\d+) ([a-d])+)");
  std::set<std::string> seen;
  for (const auto& line : lines) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, record)) << line;
    // The tag's line number and the thread number in the message must match, and the fill letter
    // must belong to that thread, so a line mixing two records fails. The set of thread/record
    // pairs must be as large as the line list, which rules out duplicates.
    EXPECT_EQ(m[1], m[2]);
    EXPECT_EQ(m[4].str()[0], static_cast<char>('a' + std::stoi(m[1])));
    seen.insert(m[2].str() + "/" + m[3].str());
  }
  EXPECT_EQ(seen.size(), lines.size());
}

TEST(Log, WithoutAStreamEveryCallDoesNothing) {
  veliro::WriteLog(nullptr, "T::f", 1, "ignored %d", 1);
  veliro::WriteLogText(nullptr, "T::f", 1, "ignored");
  // Creating a log in a folder that doesn't exist returns nullptr, and that nullptr is exactly
  // what the two calls above accept.
  EXPECT_EQ(veliro::LogFile::Create("/nonexistent-folder/x.log"), nullptr);
}

TEST(MessageBox, GoesToTheInstalledFaceWithTextsCut) {
  // With no face installed, the call returns MSGBOX_RESULT_OTHER.
  EXPECT_EQ(veliro::ShowMessageBox(20, "t", "no face installed", 0), veliro::MSGBOX_RESULT_OTHER);
  veliro::test::FaceInstaller face;
  // The recording face returns its queued answers in order and records each box it is asked to
  // show.
  face->answers = {veliro::MSGBOX_RESULT_CLOSE};
  EXPECT_EQ(veliro::ShowMessageBox(veliro::MSGBOX_INFORMATION, "Error Message",
                                   std::string(9000, 'x'), 0),
            veliro::MSGBOX_RESULT_CLOSE);
  const auto shown = face->Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, 20);
  EXPECT_EQ(shown[0].title, "Error Message");
  // The 9000-character text reaches the face cut to 8191 characters, while the short title arrives
  // whole.
  EXPECT_EQ(shown[0].text.size(), 8191u);
}

}  // namespace
