#pragma once
// Little-endian fields of binary file formats (ZIP archives, Windows executables), read with every
// bound checked and written into byte strings.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// Reads fields one after another from a byte string. A read that would pass the end yields 0 (or
// an empty view) and marks the reader failed for good, so a parser checks `ok()` once after a
// group of fields instead of after each one, and a damaged file can never make it read past the
// data it was given.
class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes, std::size_t position = 0) noexcept
      : bytes_(bytes), position_(position), ok_(position <= bytes.size()) {}

  bool ok() const noexcept { return ok_; }
  std::size_t position() const noexcept { return position_; }
  std::size_t remaining() const noexcept { return ok_ ? bytes_.size() - position_ : 0; }

  std::uint8_t U8() noexcept { return static_cast<std::uint8_t>(Load(1)); }
  std::uint16_t U16() noexcept { return static_cast<std::uint16_t>(Load(2)); }
  std::uint32_t U32() noexcept { return static_cast<std::uint32_t>(Load(4)); }
  std::uint64_t U64() noexcept { return Load(8); }
  std::int32_t I32() noexcept { return static_cast<std::int32_t>(U32()); }

  std::string_view Bytes(std::uint64_t count) noexcept {
    if (!Fits(count)) return {};
    const std::string_view view = bytes_.substr(position_, static_cast<std::size_t>(count));
    position_ += static_cast<std::size_t>(count);
    return view;
  }
  void Skip(std::uint64_t count) noexcept { Bytes(count); }
  void Seek(std::uint64_t position) noexcept {
    if (position > bytes_.size()) {
      ok_ = false;
    } else {
      position_ = static_cast<std::size_t>(position);
    }
  }

 private:
  bool Fits(std::uint64_t count) noexcept {
    if (ok_ && count <= bytes_.size() - position_) return true;
    ok_ = false;
    return false;
  }
  std::uint64_t Load(std::size_t width) noexcept {
    if (!Fits(width)) return 0;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
      value |= std::uint64_t{static_cast<unsigned char>(bytes_[position_ + i])} << (8 * i);
    }
    position_ += width;
    return value;
  }

  std::string_view bytes_;
  std::size_t position_;
  bool ok_;
};

inline void AppendLittleEndian(std::string& out, std::uint64_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i)
    out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}
inline void AppendU16(std::string& out, std::uint16_t value) { AppendLittleEndian(out, value, 2); }
inline void AppendU32(std::string& out, std::uint32_t value) { AppendLittleEndian(out, value, 4); }

// Overwrites a field that was written before its value was known (sizes, offsets, checksums).
inline void StoreU16(std::string& out, std::size_t offset, std::uint16_t value) {
  for (std::size_t i = 0; i < 2; ++i)
    out[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}
inline void StoreU32(std::string& out, std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i)
    out[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace host
