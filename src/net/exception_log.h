#pragma once
// The log line of a transfer that ended by an exception.

#include <exception>

namespace veliro::net {

// Logs "Exception Error : %s" with at most the first 1024 characters of the exception's message.
void LogExceptionError(const char* functionTag, int line, const std::exception& error);

}  // namespace veliro::net
