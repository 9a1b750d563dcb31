/*
 * Decodes an entry name by testing for valid UTF-8 first, then the UTF-8 flag, then falling back
 * to code page 437, and turns every "/" into "\".
 */
#include "archive/zip_entry_name.h"

#include <algorithm>

#include "archive/cp437.h"
#include "archive/zip_format.h"
#include "platform/text.h"

namespace veliro {

std::string DecodeZipEntryName(std::string_view stored, std::uint16_t flags) {
  std::string name;
  if (host::IsValidUtf8(stored)) {
    name = stored;
  } else if ((flags & zip::kFlagUtf8Name) != 0) {
    name = host::Utf16ToUtf8Lossy(host::Utf8ToUtf16Lossy(stored));
  } else {
    name = Cp437ToUtf8(stored);
  }
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

}  // namespace veliro
