#pragma once
// A window's shape from a skin bitmap: every run of pixels that differ from a key colour, row by
// row, becomes a one-pixel-high rectangle. The bitmap comes in the device-independent layout the
// display hands out (bottom-up rows padded to 4 bytes, 8, 16, 24 or 32 bits per pixel), so the
// rectangles are the same whatever toolkit then applies them as the window's mask.

#include <cstdint>
#include <vector>

#include "app/dialog_face.h"

namespace veliro {

struct DibImage {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 24;
  std::vector<std::uint8_t> bits;      // bottom-up rows of RowBytes() each
  std::vector<RGBColour> colourTable;  // 8 bits per pixel only

  int RowBytes() const noexcept { return ((width * bitsPerPixel + 31) / 32) * 4; }
};

// Half-open: [left, right) x [top, bottom).
struct RegionRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend bool operator==(const RegionRect&, const RegionRect&) = default;
};

// The key colour of the main window and the message box skins, and of button masks.
inline constexpr RGBColour kSkinKeyColour{255, 0, 144};
inline constexpr RGBColour kMaskKeyColour{255, 255, 255};

// The runs of non-key pixels, top row first, left to right. A bitmap without the key gives one
// rectangle per row spanning it; an all-key bitmap gives none. A bitmap whose bits are shorter
// than its size says gives no rectangles.
std::vector<RegionRect> RegionFromBitmap(const DibImage& image, RGBColour key);

// The key as a 16-bit pixel (5-6-5): what the key matches on a 16-bit display.
constexpr std::uint16_t KeyPixel16(RGBColour key) noexcept {
  return static_cast<std::uint16_t>(((key.red & 0xF8) << 8) | ((key.green & 0xFC) << 3) |
                                    (key.blue >> 3));
}

}  // namespace veliro
