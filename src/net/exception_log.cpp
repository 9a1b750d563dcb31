/*
 * Writes the log line for a transfer that threw an exception.
 */
#include "net/exception_log.h"

#include <string>

#include "base/log.h"
#include "platform/text.h"

namespace veliro::net {

void LogExceptionError(const char* functionTag, int line, const std::exception& error) {
  constexpr std::size_t kMessageCapacity = 1024;
  // The message is cut to 1024 UTF-16 units before it is formatted into the log.
  const std::string message(host::CutToUtf16Units(error.what(), kMessageCapacity));
  WriteLog(ProcessLog(), functionTag, line, "Exception Error : %s", message.c_str());
}

}  // namespace veliro::net
