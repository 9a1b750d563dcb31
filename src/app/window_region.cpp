/*
 * Turns a bottom-up bitmap into the rectangles of a window shape, leaving out every pixel that
 * matches a key colour. Each row is scanned left to right, and each run of non-key pixels becomes
 * a rectangle one pixel high. KeyMatcher compares a pixel with the key in the image's own format,
 * so no pixels are converted.
 */
#include "app/window_region.h"

#include <cstddef>

namespace veliro {
namespace {

// Whether the pixel at `x` of a row matches the key in the image's own pixel format.
class KeyMatcher {
 public:
  // The 16-bit form of the key is computed once rather than for each pixel.
  KeyMatcher(const DibImage& image, RGBColour key) : image_(image), key_(key), key16_(KeyPixel16(key)) {}

  bool IsKey(const std::uint8_t* row, int x) const {
    switch (image_.bitsPerPixel) {
      case 8: {
        const std::size_t index = row[x];
        // An index outside the colour table never matches the key.
        return index < image_.colourTable.size() && image_.colourTable[index] == key_;
      }
      case 16: {
        // The two bytes are read little-endian.
        const std::uint16_t pixel = static_cast<std::uint16_t>(row[2 * x] | (row[2 * x + 1] << 8));
        return pixel == key16_;
      }
      case 24: {
        const std::uint8_t* p = row + 3 * x;
        // Pixels are stored in blue, green, red order.
        return p[0] == key_.blue && p[1] == key_.green && p[2] == key_.red;
      }
      case 32: {
        // The fourth byte is part of the pixel: only 0 there matches.
        const std::uint8_t* p = row + 4 * x;
        return p[0] == key_.blue && p[1] == key_.green && p[2] == key_.red && p[3] == 0;
      }
      default:
        return false;
    }
  }

 private:
  const DibImage& image_;
  RGBColour key_;
  std::uint16_t key16_;
};

bool SupportedDepth(int bitsPerPixel) {
  return bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32;
}

}  // namespace

std::vector<RegionRect> RegionFromBitmap(const DibImage& image, RGBColour key) {
  std::vector<RegionRect> rects;
  if (image.width <= 0 || image.height <= 0 || !SupportedDepth(image.bitsPerPixel)) return rects;
  const std::size_t rowBytes = static_cast<std::size_t>(image.RowBytes());
  // Bits shorter than the rows claim return no region instead of reading past the end.
  if (image.bits.size() < rowBytes * static_cast<std::size_t>(image.height)) return rects;

  rects.reserve(static_cast<std::size_t>(image.height));
  const KeyMatcher matcher(image, key);
  for (int y = 0; y < image.height; ++y) {
    // Rows are stored bottom-up; y counts from the top of the picture.
    const std::uint8_t* row = image.bits.data() + rowBytes * static_cast<std::size_t>(image.height - 1 - y);
    int runStart = -1;
    for (int x = 0; x < image.width; ++x) {
      const bool inside = !matcher.IsKey(row, x);
      if (inside && runStart < 0) runStart = x;
      if (!inside && runStart >= 0) {
        // Right and bottom are exclusive: in a row K A A K A of width 5, the first run gives {1,
        // y, 3, y+1}.
        rects.push_back({runStart, y, x, y + 1});
        runStart = -1;
      }
    }
    // A run that reaches the right edge ends at width, so the last A above gives {4, y, 5, y+1}.
    if (runStart >= 0) rects.push_back({runStart, y, image.width, y + 1});
  }
  return rects;
}

}  // namespace veliro
