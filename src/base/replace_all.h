#pragma once
// CString::Replace as the launcher's text rules use it: every occurrence, left to right, without
// rescanning what was put in.

#include <string>
#include <string_view>

namespace veliro {

inline void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace veliro
