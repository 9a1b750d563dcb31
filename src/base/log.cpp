/*
 * Keeps the process log and writes records to it. The current LogFile sits in one atomic pointer
 * that any thread may read or swap. Create opens the file fresh and writes the UTF-16LE byte-order
 * mark first. WriteLog formats printf-style and WriteLogText takes the text as it is; both build a
 * timestamped record and hand it to AppendRecord. A null log makes every write do nothing.
 */
#include "base/log.h"

#include <atomic>
#include <cstdarg>
#include <vector>

#include "platform/text.h"

namespace veliro {

namespace {

// Read by every thread that logs; set by the start-up and by tests.
std::atomic<LogFile*> g_processLog{nullptr};

}  // namespace

// The acquire load pairs with the release half of SetProcessLog's exchange, so a reader sees the
// LogFile as it was built before it was published.
LogFile* ProcessLog() noexcept { return g_processLog.load(std::memory_order_acquire); }

LogFile* SetProcessLog(LogFile* log) noexcept {
  return g_processLog.exchange(log, std::memory_order_acq_rel);
}

std::unique_ptr<LogFile> LogFile::Create(const std::string& hostPath) {
  std::FILE* stream = std::fopen(hostPath.c_str(), "wb");
  if (stream == nullptr) return nullptr;
  const std::string_view bom = host::kUtf16LeBom;
  // A failed mark write or flush closes the stream and yields nullptr, so no LogFile exists
  // without its mark.
  if (std::fwrite(bom.data(), 1, bom.size(), stream) != bom.size() || std::fflush(stream) != 0) {
    std::fclose(stream);
    return nullptr;
  }
  return std::unique_ptr<LogFile>(new LogFile(stream));
}

LogFile::~LogFile() { std::fclose(stream_); }

void LogFile::AppendRecord(std::string_view utf8Record) {
  // The conversion runs outside the lock, so only the seek, write and flush are serialized.
  std::string bytes = host::StringToUtf16LeBytes(host::Utf8ToUtf16Lossy(utf8Record));
  bytes += host::StringToUtf16LeBytes(u"\r\n");
  const std::lock_guard lock(mutex_);
  // Every record goes to the end, even when something else moved the position.
  std::fseek(stream_, 0, SEEK_END);
  std::fwrite(bytes.data(), 1, bytes.size(), stream_);
  std::fflush(stream_);
}

std::string FormatLogTimeStamp(const std::tm& localTime) {
  const auto twoDigits = [](int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, value < 10 ? "0%d" : "%d", value);
    return std::string(buffer);
  };
  return "[" + twoDigits(localTime.tm_mon + 1) + "/" + twoDigits(localTime.tm_mday) + "/" +
         std::to_string(localTime.tm_year + 1900) + "::" + twoDigits(localTime.tm_hour) + ":" +
         twoDigits(localTime.tm_min) + ":" + twoDigits(localTime.tm_sec) + "]";
}

void WriteLogText(LogFile* log, const char* functionTag, int line, std::string_view text) {
  if (log == nullptr) return;
  const std::string_view message = host::FitToBuffer(text, kLogMessageCapacity);

  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);

  std::string record = FormatLogTimeStamp(local);
  record += "\t[";
  record += functionTag ? functionTag : "";
  record += "][";
  record += std::to_string(line);
  record += "]\t[MSG]";
  record += message;
  log->AppendRecord(host::FitToBuffer(record, kLogRecordCapacity));
}

void WriteLog(LogFile* log, const char* functionTag, int line, const char* format, ...) {
  if (log == nullptr || format == nullptr) return;
  va_list args;
  va_start(args, format);
  va_list measure;
  va_copy(measure, args);
  // A copy measures the length, since vsnprintf consumes the va_list it reads; a negative or zero
  // length leaves the message empty, and the record is still written.
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::string message;
  if (length > 0) {
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    message.assign(buffer.data(), static_cast<std::size_t>(length));
  }
  va_end(args);
  WriteLogText(log, functionTag, line, message);
}

}  // namespace veliro
