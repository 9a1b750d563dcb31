#include "app/window_message_records.h"

namespace veliro {

void LOG_RECORD::SetFunction(std::string_view tag) {
  std::size_t length = std::min(tag.size(), kFunctionCapacity - 1);
  // Never end inside a UTF-8 sequence: step back over continuation bytes.
  while (length < tag.size() && length > 0 &&
         (static_cast<unsigned char>(tag[length]) & 0xC0) == 0x80) {
    --length;
  }
  szFunction.assign(tag.substr(0, length));
}

}  // namespace veliro
