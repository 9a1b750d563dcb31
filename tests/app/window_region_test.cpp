/*
 * Checks RegionFromBitmap, which turns a bottom-up DIB into rectangles, row by row, covering the
 * pixels that do not match a key colour, at 8, 16, 24 and 32 bits per pixel. The Image helper
 * writes each picture in the exact byte layout of its depth, so one set of rows and expected
 * rectangles serves all four depths.
 */
#include "app/window_region.h"

#include <gtest/gtest.h>

#include <string>

namespace veliro {
namespace {

constexpr RGBColour kKey = kSkinKeyColour;
constexpr RGBColour kInk{10, 20, 30};

// Builds a bottom-up image from rows written top first; 'K' is the key, anything else ink.
DibImage Image(int bitsPerPixel, const std::vector<std::string>& rows) {
  DibImage image;
  image.height = static_cast<int>(rows.size());
  image.width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  image.bitsPerPixel = bitsPerPixel;
  // On 8 bits, index 0 is ink and index 1 is the key, matching the index bytes written below.
  if (bitsPerPixel == 8) image.colourTable = {kInk, kKey};
  image.bits.assign(static_cast<std::size_t>(image.RowBytes() * image.height), 0);
  for (int y = 0; y < image.height; ++y) {
    // Rows are stored bottom-up: the top row, y = 0, lands in the last stored row, at offset
    // RowBytes() * (height - 1).
    std::uint8_t* row = image.bits.data() + image.RowBytes() * (image.height - 1 - y);
    for (int x = 0; x < image.width; ++x) {
      const RGBColour c = rows[y][x] == 'K' ? kKey : kInk;
      switch (bitsPerPixel) {
        case 8: row[x] = rows[y][x] == 'K' ? 1 : 0; break;
        case 16: {
          // The colour packed as KeyPixel16 packs it, stored low byte first.
          const std::uint16_t p = KeyPixel16(c);
          row[2 * x] = p & 0xFF;
          row[2 * x + 1] = p >> 8;
          break;
        }
        case 24:
          // 24 and 32 bits both store blue, green, red; the fourth byte of a 32-bit pixel stays 0.
          row[3 * x] = std::uint8_t(c.blue);
          row[3 * x + 1] = std::uint8_t(c.green);
          row[3 * x + 2] = std::uint8_t(c.red);
          break;
        case 32:
          row[4 * x] = std::uint8_t(c.blue);
          row[4 * x + 1] = std::uint8_t(c.green);
          row[4 * x + 2] = std::uint8_t(c.red);
          break;
      }
    }
  }
  return image;
}

TEST(WindowRegionTest, RunsPerRowAtEveryDepth) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::vector<RegionRect> expected;
  };
  // Rectangles are left, top, right, bottom, with right and bottom exclusive: "iKi" gives
  // {0,0,1,1} for x = 0 and {2,0,3,1} for x = 2.
  const std::vector<Case> cases{
      {"inside, key, inside", {"iKi"}, {{0, 0, 1, 1}, {2, 0, 3, 1}}},
      {"run open at the row's end closes at the width", {"Kiii"}, {{1, 0, 4, 1}}},
      {"no key: one rectangle per row", {"ii", "ii"}, {{0, 0, 2, 1}, {0, 1, 2, 2}}},
      {"all key: empty", {"KK", "KK"}, {}},
      {"runs never continue across rows; top row first",
       {"KiiK", "iKKi", "iiii"},
       {{1, 0, 3, 1}, {0, 1, 1, 2}, {3, 1, 4, 2}, {0, 2, 4, 3}}},
      {"rounded corners", {"KiiiK", "iiiii", "KiiiK"}, {{1, 0, 4, 1}, {0, 1, 5, 2}, {1, 2, 4, 3}}},
  };
  for (const int depth : {8, 16, 24, 32}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(depth) + " bits");
      EXPECT_EQ(RegionFromBitmap(Image(depth, c.rows), kKey), c.expected);
    }
  }
}

TEST(WindowRegionTest, KeyMatchesInTheImagesOwnFormat) {
  EXPECT_EQ(KeyPixel16(kSkinKeyColour), 0xF812);

  // On 16 bits, colours that differ only in the dropped low bits match the key too.
  DibImage near16 = Image(16, {"i"});
  // {250, 2, 150} packs to the key's 16-bit value; written into the only pixel, it leaves nothing
  // inside.
  const std::uint16_t p = KeyPixel16({250, 2, 150});
  near16.bits[0] = p & 0xFF;
  near16.bits[1] = p >> 8;
  EXPECT_TRUE(RegionFromBitmap(near16, kKey).empty());

  // On 32 bits a pixel with a non-zero fourth byte is inside.
  DibImage alpha32 = Image(32, {"KK"});
  // bits[3] is the fourth byte of pixel x = 0, so that pixel counts as inside although its colour
  // is the key, while x = 1 stays key.
  alpha32.bits[3] = 0xFF;
  EXPECT_EQ(RegionFromBitmap(alpha32, kKey), (std::vector<RegionRect>{{0, 0, 1, 1}}));

  // On 8 bits the colour table decides, whatever the index.
  DibImage indexed = Image(8, {"ii"});
  indexed.colourTable = {kKey, kInk};
  EXPECT_TRUE(RegionFromBitmap(indexed, kKey).empty());
  // An index past the table is never the key.
  indexed.bits[0] = 7;
  EXPECT_EQ(RegionFromBitmap(indexed, kKey), (std::vector<RegionRect>{{0, 0, 1, 1}}));

  // Button masks key white: black pixels are the button.
  DibImage mask = Image(24, {"ii"});
  // Pixel 0 becomes white, the mask key, which leaves only pixel 1 as the button: {1, 0, 2, 1}.
  mask.bits[0] = mask.bits[1] = mask.bits[2] = 255;
  EXPECT_EQ(RegionFromBitmap(mask, kMaskKeyColour), (std::vector<RegionRect>{{1, 0, 2, 1}}));
}

TEST(WindowRegionTest, MalformedImagesGiveNoRegion) {
  DibImage shortBits = Image(24, {"iii", "iii"});
  // One byte short of what the rows need, so the whole image is refused rather than read in part.
  shortBits.bits.resize(shortBits.bits.size() - 1);
  EXPECT_TRUE(RegionFromBitmap(shortBits, kKey).empty());
  DibImage oddDepth = Image(24, {"ii"});
  oddDepth.bitsPerPixel = 4;
  EXPECT_TRUE(RegionFromBitmap(oddDepth, kKey).empty());
  EXPECT_TRUE(RegionFromBitmap(DibImage{}, kKey).empty());
}

}  // namespace
}  // namespace veliro
