/*
 * Sends the process log to a file in a temporary folder for the life of the object and restores
 * the previous log when it ends; Text reads the file back as UTF-16LE and returns UTF-8, and Count
 * finds occurrences in it.
 */
#include "support/captured_log.h"

#include "platform/text.h"

namespace veliro::test {

// Members initialise in declaration order, so the folder exists before the log file is created
// there, and the file exists before it is installed.
CapturedLog::CapturedLog()
    : file_(LogFile::Create((folder_.path() / "test.log").string())), previous_(SetProcessLog(file_.get())) {}

CapturedLog::~CapturedLog() { SetProcessLog(previous_); }

std::string CapturedLog::Text() const {
  std::string bytes = ReadHostFile(folder_.path() / "test.log");
  // The byte-order mark is dropped so it does not appear as a character in the text.
  if (bytes.starts_with(host::kUtf16LeBom)) bytes.erase(0, host::kUtf16LeBom.size());
  return host::Utf16ToUtf8Lossy(host::Utf16LeBytesToString(bytes));
}

std::size_t CapturedLog::Count(std::string_view text) const {
  const std::string all = Text();
  std::size_t count = 0;
  // The search resumes after each match, so matches do not overlap: "aa" in "aaa" counts once.
  for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size())) ++count;
  return count;
}

}  // namespace veliro::test
