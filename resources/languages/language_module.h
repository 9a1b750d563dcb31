#pragma once
// What every language module is made of: its texts, numbered as the program's own table, and the
// one export through which the launcher asks for them (see base/resource_manager.h). A module
// has no other code: it is loaded into the launcher and must not drag a runtime along.

#include <algorithm>
#include <array>
#include <cstddef>

namespace veliro::languages {

struct Text {
  int id;
  const char* text;
};

// The text of a number, or null when the module has none (the launcher then shows nothing).
template <std::size_t N>
const char* Find(const std::array<Text, N>& texts, int id) {
  const auto found = std::ranges::lower_bound(texts, id, {}, &Text::id);
  return found != texts.end() && found->id == id ? found->text : nullptr;
}

}  // namespace veliro::languages

// The module's one export, over its table of texts (sorted by number: Find is a binary search).
#define VELIRO_LANGUAGE_MODULE(texts)                                                        \
  static_assert(std::ranges::is_sorted(texts, {}, &::veliro::languages::Text::id),          \
                "the texts must be sorted by number");                                      \
  extern "C" __attribute__((visibility("default"))) const char* VeliroResourceText(int id) { \
    return ::veliro::languages::Find(texts, id);                                            \
  }
