#include "config/server_text_file.h"

#include <string>

#include "platform/files.h"
#include "platform/text.h"

namespace veliro {
namespace {

// What a text-mode stream writes: every line feed as CR LF. A CR LF the server already sent
// stays one line end instead of becoming CR CR LF.
std::string WithCrLfLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace

BOOL StoreServerTextFile(std::string_view windowsPath, std::string_view body) {
  const std::string_view text = body.substr(0, body.find('\0'));
  const std::string wellFormed = host::Utf16ToUtf8Lossy(host::Utf8ToUtf16Lossy(text));

  // Replaced in one step, never deleted first: another launcher reading the file meanwhile sees
  // the old content or the new one, whole, and never no file at all.
  return host::ReplaceFileContent(windowsPath, WithCrLfLineEnds(wellFormed));
}

}  // namespace veliro
