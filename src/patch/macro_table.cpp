#include "patch/macro_table.h"

namespace veliro {

bool MacroTable::Add(std::string_view name, std::string_view value) {
  return values_.try_emplace(std::string(name), value).second;
}

const std::string* MacroTable::Find(std::string_view name) const {
  const auto it = values_.find(name);
  return it == values_.end() ? nullptr : &it->second;
}

void ExpandMacros(std::string& text, const MacroTable& macros) {
  std::size_t position = 0;
  for (;;) {
    const auto open = text.find('%', position);
    if (open == std::string::npos) return;
    const auto close = text.find('%', open + 1);
    if (close == std::string::npos) return;
    const std::string name = text.substr(open + 1, close - open - 1);
    const std::string* value = macros.Find(name);
    const std::string_view inserted = value ? std::string_view(*value) : std::string_view();
    text.replace(open, close - open + 1, inserted);
    position = open + inserted.size();
  }
}

std::string ExpandedMacros(std::string text, const MacroTable& macros) {
  ExpandMacros(text, macros);
  return text;
}

}  // namespace veliro
