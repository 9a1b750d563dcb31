#pragma once
// A text field with the fixed capacity of the Windows buffer it stands for: whatever is stored is
// cut to capacity - 1 UTF-16 units at a character boundary, so an over-long value from a server
// can never grow a field past its limit.

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace veliro {

template <std::size_t Capacity>
class FixedText {
 public:
  static constexpr std::size_t kCapacity = Capacity;

  FixedText() = default;
  FixedText(std::string_view text) { Assign(text); }   // NOLINT: reads like the buffer copy it replaces

  FixedText& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }

  void Assign(std::string_view text) { text_.assign(host::FitToBuffer(text, Capacity)); }

  // Appends as far as the capacity allows.
  void Append(std::string_view text) {
    std::string joined = text_;
    joined.append(text);
    Assign(joined);
  }

  void Clear() noexcept { text_.clear(); }

  const std::string& str() const noexcept { return text_; }
  const char* c_str() const noexcept { return text_.c_str(); }
  bool empty() const noexcept { return text_.empty(); }
  operator std::string_view() const noexcept { return text_; }   // NOLINT: used where text is read

  friend bool operator==(const FixedText& a, std::string_view b) noexcept { return a.text_ == b; }
  friend std::ostream& operator<<(std::ostream& out, const FixedText& text) { return out << text.text_; }

 private:
  std::string text_;
};

}  // namespace veliro
