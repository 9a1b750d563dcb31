#pragma once
// The program's own texts, numbered 140-277 as the language modules number theirs.

#include <optional>
#include <string_view>

namespace veliro {

// The built-in text of a number; nullopt for a number the table lacks (235-264 and anything
// outside 140-277). ResourceManager::LoadString is what the launcher calls; this is its fallback.
std::optional<std::string_view> BuiltInMessageText(int id);

}  // namespace veliro
