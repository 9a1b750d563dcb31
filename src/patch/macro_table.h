#pragma once
// The macros that command paths may use ("%InstallPath%\bin"), filled by the job that runs them.

#include <map>
#include <string>
#include <string_view>

namespace veliro {

// Names compare exactly (case-sensitive). The first value given for a name stays: a job fills its
// own values before the common folders, so a folder can never replace them.
class MacroTable {
 public:
  // False (and nothing changes) when the name is already present.
  bool Add(std::string_view name, std::string_view value);
  const std::string* Find(std::string_view name) const;
  bool empty() const noexcept { return values_.empty(); }

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

// Replaces every "%Name%" in place, left to right. An undefined macro disappears; an inserted
// value is not expanded again; a lone "%" ends the expansion with the rest left as it is.
void ExpandMacros(std::string& text, const MacroTable& macros);

// A copy of `text` with its macros expanded.
std::string ExpandedMacros(std::string text, const MacroTable& macros);

}  // namespace veliro
