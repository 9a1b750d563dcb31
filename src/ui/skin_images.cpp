/*
 * Turns the built-in skin resources into Qt images, window shapes and fonts. LoadSkinBitmap reads
 * a numbered PNG from the resource tree. ToDib repacks an image into the bottom-up DibImage layout
 * that RegionFromBitmap reads, and RegionFromImage turns that function's rectangles into a
 * QRegion. The font helpers pick the launcher face and its Korean fallbacks.
 */
#include "ui/skin_images.h"

#include <QFontDatabase>
#include <QString>
#include <algorithm>
#include <cstring>

// The resources live in a static library: their registration must be asked for by name.
static void InitSkinResources() { Q_INIT_RESOURCE(veliro_skins); }

namespace veliro::ui {

QImage LoadSkinBitmap(int number) {
  // A function-local static is initialised once, and thread-safely, so resource registration
  // happens on the first load only.
  static const bool registered = (InitSkinResources(), true);
  (void)registered;
  // Number 7 reads ":/skins/7.png"; a missing resource gives a null QImage.
  return QImage(QStringLiteral(":/skins/%1.png").arg(number));
}

DibImage ToDib(const QImage& source) {
  DibImage dib;
  if (source.isNull()) return dib;
  QImage image = source;
  // 8-, 16- and 24-bit images keep their depth; every other format, ARGB included, is converted to
  // RGB32 first.
  switch (source.format()) {
    case QImage::Format_Indexed8: dib.bitsPerPixel = 8; break;
    case QImage::Format_RGB16: dib.bitsPerPixel = 16; break;
    case QImage::Format_RGB888: dib.bitsPerPixel = 24; break;
    default:
      dib.bitsPerPixel = 32;
      image = source.convertToFormat(QImage::Format_RGB32);
      break;
  }
  dib.width = image.width();
  dib.height = image.height();
  const int rowBytes = dib.RowBytes();
  dib.bits.assign(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(dib.height), 0);
  for (int y = 0; y < dib.height; ++y) {
    std::uint8_t* row = dib.bits.data() + static_cast<std::size_t>(rowBytes) * (dib.height - 1 - y);
    const uchar* line = image.constScanLine(y);
    switch (dib.bitsPerPixel) {
      case 8:
      case 16:
        // Only width times bytes per pixel is copied, so any padding at the end of a row keeps the
        // zeros from the assign above.
        std::memcpy(row, line, static_cast<std::size_t>(dib.width * dib.bitsPerPixel / 8));
        break;
      case 24:
        for (int x = 0; x < dib.width; ++x) {   // Qt keeps red first; the layout wants blue first
          row[3 * x] = line[3 * x + 2];
          row[3 * x + 1] = line[3 * x + 1];
          row[3 * x + 2] = line[3 * x];
        }
        break;
      default:
        for (int x = 0; x < dib.width; ++x) {
          const QRgb pixel = reinterpret_cast<const QRgb*>(line)[x];
          row[4 * x] = static_cast<std::uint8_t>(qBlue(pixel));
          row[4 * x + 1] = static_cast<std::uint8_t>(qGreen(pixel));
          row[4 * x + 2] = static_cast<std::uint8_t>(qRed(pixel));
          // The fourth byte is always 0; any alpha in the source is dropped.
          row[4 * x + 3] = 0;
        }
        break;
    }
  }
  // Only 8-bit images carry a palette, stored as red, green, blue triples in index order.
  if (dib.bitsPerPixel == 8) {
    for (const QRgb entry : image.colorTable()) {
      dib.colourTable.push_back({qRed(entry), qGreen(entry), qBlue(entry)});
    }
  }
  return dib;
}

QRegion RegionFromImage(const QImage& image, RGBColour key) {
  const std::vector<RegionRect> runs = RegionFromBitmap(ToDib(image), key);
  std::vector<QRect> rects;
  rects.reserve(runs.size());
  // Runs hold right and bottom edges, so left 2 and right 5 give a QRect 3 pixels wide.
  for (const RegionRect& r : runs) rects.emplace_back(r.left, r.top, r.right - r.left, r.bottom - r.top);
  QRegion region;
  region.setRects(rects.data(), static_cast<int>(rects.size()));
  return region;
}

QColor ToQColor(RGBColour colour) { return QColor(colour.red, colour.green, colour.blue); }

void InstallFontFallbacks() {
  // "돋움" is the face the launcher's texts name; Nanum Gothic stands in for it, Noto Sans CJK
  // after that.
  const QStringList korean{QStringLiteral("NanumGothic"), QStringLiteral("Noto Sans CJK KR")};
  // The Korean face name and its romanized spelling both map to the same fallback list.
  QFont::insertSubstitutions(QStringLiteral("돋움"), korean);
  QFont::insertSubstitutions(QStringLiteral("Dotum"), korean);
}

QFont LauncherFont(const QString& face, int pixelHeight, int weight) {
  QFont font(face.isEmpty() ? QStringLiteral("NanumGothic") : face);
  // Heights below 1 become 1, since QFont does not accept a pixel size of 0 or less.
  font.setPixelSize(std::max(pixelHeight, 1));
  // A weight of 0 or below keeps the face's default; any other weight is clamped to 1..1000, the
  // range QFont::Weight takes.
  if (weight > 0) font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

}  // namespace veliro::ui
