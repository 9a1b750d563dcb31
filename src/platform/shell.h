#pragma once
// "Open with the shell" (ShellExecute with the verb "open"): a URL or a document goes to the
// desktop's opener (`xdg-open`); a program is started as CreateProcess starts it, with the
// request's parameters and folder.
//
// Tests and headless runs can watch these requests instead of letting them happen: while a
// recorder is set (SetShellOpenRecorder) or the environment names a log file (VELIRO_SHELL_LOG),
// every request is recorded and reported as done, and nothing is opened or started. The log file
// gets one line per request, fields separated by tabs:
//     <verb>\t<file>\t<parameters>\t<folder>\t<show command>\n
// The recorder wins over the log file.

#include <functional>
#include <string>
#include <string_view>

#include "platform/process.h"
#include "platform/win_types.h"

namespace host {

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;

struct ShellOpenRequest {
  std::string verb = "open";  // "open" or empty (the default verb); others are refused
  std::string file;           // URL ("scheme:..."), or Windows path of a document or program
  std::string parameters;     // command-line tail for a program; ignored for URLs and documents
  std::string folder;         // working folder (Windows path) for a program; empty: current
  int showCommand = SW_SHOWNORMAL;  // recorded; the host decides how windows appear

  friend bool operator==(const ShellOpenRequest&, const ShellOpenRequest&) = default;
};

// Opens `request.file`. TRUE when the opener or program was started. A file that does not exist
// fails with ERROR_FILE_NOT_FOUND, another verb with ERROR_NOT_SUPPORTED, a program that cannot
// start with CreateProcess's error. When `process` is given and a program (or the opener) was
// started, it receives its handle (ShellExecuteEx with SEE_MASK_NOCLOSEPROCESS); a recorded
// request leaves it empty.
BOOL ShellOpen(const ShellOpenRequest& request, Process* process = nullptr);

// The common case: open a URL or file with no parameters.
BOOL ShellOpen(std::string_view file, int showCommand = SW_SHOWNORMAL);

using ShellOpenRecorder = std::function<void(const ShellOpenRequest&)>;

// Sets (or with an empty function clears) the recorder that receives every request instead of the
// host; returns the previous one, so a test can put it back.
ShellOpenRecorder SetShellOpenRecorder(ShellOpenRecorder recorder);

// True for text that names a URL rather than a path: a scheme of two or more letters, digits,
// "+", "-" or "." followed by ":" ("https://...", "mailto:x"); "C:\x" is a path.
bool IsUrl(std::string_view text) noexcept;

}  // namespace host
