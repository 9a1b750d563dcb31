#pragma once
// The launcher's one log: "VeliroOnlineLauncher.log" beside the program, UTF-16LE with a byte-order
// mark, one CR LF terminated record per call, flushed at once so the file is complete even if the
// process dies.

#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace veliro {

// An open log file. Records from several threads never interleave: each record is written and
// flushed under the file's own lock, as the runtime library's stream lock does for the original.
class LogFile {
 public:
  // Creates or truncates the file (host path) and writes the byte-order mark; nullptr on failure.
  static std::unique_ptr<LogFile> Create(const std::string& hostPath);

  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  ~LogFile();

  // Appends one record (UTF-8 in, UTF-16LE out) followed by CR LF and flushes.
  void AppendRecord(std::string_view utf8Record);

 private:
  explicit LogFile(std::FILE* stream) : stream_(stream) {}
  std::mutex mutex_;
  std::FILE* stream_;
};

// The process-wide log; null when the log could not be opened, and then logging is off. The
// start-up sets it once; a test that captures the log restores the previous one.
LogFile* ProcessLog() noexcept;
// Makes `log` the process-wide log and returns the previous one.
LogFile* SetProcessLog(LogFile* log) noexcept;

inline constexpr std::size_t kLogMessageCapacity = 2600;
inline constexpr std::size_t kLogRecordCapacity = 5200;

// Formats the message (at most 2,600 characters) and writes the record
// "[MM/DD/YYYY::hh:mm:ss]\t[<tag>][<line>]\t[MSG]<message>" with the local time.
// Does nothing when `log` or `format` is null.
void WriteLog(LogFile* log, const char* functionTag, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Writes a text that must not be read as a format (log lines relayed from another thread).
void WriteLogText(LogFile* log, const char* functionTag, int line, std::string_view text);

// The time stamp of a record: "[%s/%s/%d::%s:%s:%s]" with two-digit month, day, hour, minute and
// second and the year unpadded.
std::string FormatLogTimeStamp(const std::tm& localTime);

}  // namespace veliro

// Writes one record to the process log with the function tag of the caller and its source line:
// WRITE_LOG("CPatchDownload::Action", "PatchList[%s] Download Error", url.c_str()).
#define WRITE_LOG(tag, ...) ::veliro::WriteLog(::veliro::ProcessLog(), (tag), __LINE__, __VA_ARGS__)
// The same for a text that must not be read as a format.
#define WRITE_LOG_TEXT(tag, text) ::veliro::WriteLogText(::veliro::ProcessLog(), (tag), __LINE__, (text))
