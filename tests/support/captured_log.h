#pragma once
// The launcher's process log pointed at a temporary file for the life of the object, and put back
// to whatever log was set before when it ends.

#include <memory>
#include <string>
#include <string_view>

#include "base/log.h"
#include "support/temp_folder.h"

namespace veliro::test {

class CapturedLog {
 public:
  CapturedLog();
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;
  ~CapturedLog();

  // The log's text, UTF-8, records separated by CR LF.
  std::string Text() const;
  bool Contains(std::string_view text) const { return Text().find(text) != std::string::npos; }
  std::size_t Count(std::string_view text) const;

 private:
  TempFolder folder_;
  std::unique_ptr<LogFile> file_;
  LogFile* previous_;
};

}  // namespace veliro::test
