/*
 * Builds the skin catalogue as a map from bitmap number to image, painting each skin from the
 * material helpers plus QPainter passes. MainSkin and MessageBoxSkin layer textures, painted
 * details and an outline, then key their corners; BarSkin paints nine slices; each ButtonSets
 * entry yields four faces and a mask. PaintBackdrop serves both the main skin's page and a
 * standalone picture. PaintCatalogue gathers everything and converts non-indexed images to RGB888;
 * all seeds are fixed, so output repeats.
 */
#include "skins.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <cmath>
#include <random>

#include "material.h"

namespace skingen {
namespace {

constexpr int kWindowWidth = 872;
constexpr int kWindowHeight = 577;
constexpr int kCornerRadius = 10;

// A fixed dark fill gives any pixel a later pass does not paint a defined colour.
QImage NewImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(28, 32, 38));
  return image;
}

// A ridge line of mountains: layered sines with seeded phases, as a painter would block them in.
QPainterPath Ridge(int width, int baseY, int amplitude, unsigned seed, int bottom) {
  // The seed fixes the three phases, so each ridge keeps its shape between builds.
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> phase(0, 6.28);
  const double p1 = phase(random), p2 = phase(random), p3 = phase(random);
  QPainterPath path;
  path.moveTo(0, bottom);
  for (int x = 0; x <= width; x += 4) {
    const double t = x / double(width);
    // The weights span +1 to -0.85, so y stays between baseY - amplitude and baseY +
    // 0.85·amplitude; base 300 with amplitude 70 gives 230 to 359.5.
    const double y = baseY - amplitude * (0.55 * std::sin(t * 7.0 + p1) + 0.3 * std::sin(t * 17.0 + p2) +
                                          0.15 * std::abs(std::sin(t * 41.0 + p3)));
    path.lineTo(x, y);
  }
  // The path closes along `bottom`, so the ridge fills solid down to it.
  path.lineTo(width, bottom);
  path.closeSubpath();
  return path;
}

// The scene behind the page: dusk sky, a low moon, three ridges fading into mist and a keep on
// the nearest crag. The page covers it when it loads; without a page it is what the player sees.
void PaintBackdrop(QImage& image, const QRect& area) {
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Ridges, mist and the keep use absolute image coordinates across the full width; the clip keeps
  // them inside `area`.
  painter.setClipRect(area);
  QLinearGradient sky(area.topLeft(), area.bottomLeft());
  sky.setColorAt(0.0, QColor(14, 20, 38));
  sky.setColorAt(0.55, QColor(46, 58, 92));
  sky.setColorAt(0.8, QColor(120, 92, 96));
  sky.setColorAt(1.0, QColor(58, 48, 56));
  painter.fillRect(area, sky);

  // Seed 7 fixes the 140 stars, which stay in the upper half of the area.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> sx(area.left(), area.right());
  std::uniform_int_distribution<int> sy(area.top(), area.top() + area.height() / 2);
  std::uniform_int_distribution<int> glow(90, 220);
  for (int i = 0; i < 140; ++i) {
    const int g = glow(random);
    painter.setPen(QColor(g, g, std::min(255, g + 20)));
    painter.drawPoint(sx(random), sy(random));
  }
  QRadialGradient moonGlow(QPointF(640, 130), 90);
  moonGlow.setColorAt(0, QColor(255, 236, 200, 140));
  moonGlow.setColorAt(1, QColor(255, 236, 200, 0));
  painter.setBrush(moonGlow);
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(QPointF(640, 130), 90, 90);
  painter.setBrush(QColor(250, 238, 214));
  painter.drawEllipse(QPointF(640, 130), 26, 26);

  // One past the last row, so ridge fills reach the area's lower edge.
  const int bottom = area.bottom() + 1;
  const std::array<QColor, 3> ridgeColours{QColor(70, 68, 92), QColor(44, 46, 66), QColor(24, 26, 36)};
  const std::array<int, 3> bases{300, 350, 400};
  const std::array<int, 3> heights{70, 80, 60};
  for (std::size_t i = 0; i < ridgeColours.size(); ++i) {
    painter.setBrush(ridgeColours[i]);
    painter.drawPath(Ridge(image.width(), bases[i], heights[i], 11 + unsigned(i), bottom));
    QLinearGradient mist(0, bases[i] - 10, 0, bases[i] + 60);
    mist.setColorAt(0, QColor(150, 140, 170, 0));
    mist.setColorAt(0.6, QColor(150, 140, 170, 36));
    mist.setColorAt(1, QColor(150, 140, 170, 0));
    painter.setBrush(mist);
    // The mist band is intersected with the area so it never paints outside the page.
    painter.drawRect(QRect(0, bases[i] - 10, image.width(), 70) & area);
  }
  // The keep: a tower and two walls with lit windows.
  painter.setBrush(QColor(16, 17, 24));
  painter.drawRect(168, 300, 26, 90);
  painter.drawRect(140, 335, 90, 55);
  QPolygonF roof;
  roof << QPointF(164, 302) << QPointF(181, 268) << QPointF(198, 302);
  painter.drawPolygon(roof);
  painter.setBrush(QColor(255, 176, 90));
  painter.drawRect(178, 318, 4, 7);
  painter.drawRect(152, 350, 3, 5);
  painter.drawRect(208, 352, 3, 5);
}

// The game's name as an engraved, metallic word mark.
void PaintWordMark(QPainter& painter, QPointF baseline) {
  QFont font("DejaVu Serif", 20, QFont::Bold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 4);
  QPainterPath word;
  word.addText(baseline, font, "VELIRO");
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(8, 9, 12));
  // Layers in order: a shadow shifted by (1, 1), the metal fill, then a thin dark outline.
  painter.drawPath(word.translated(1, 1));
  QLinearGradient metal(0, baseline.y() - 20, 0, baseline.y() + 2);
  metal.setColorAt(0.0, QColor(250, 236, 196));
  metal.setColorAt(0.45, QColor(206, 170, 102));
  metal.setColorAt(0.55, QColor(140, 104, 52));
  metal.setColorAt(1.0, QColor(220, 186, 120));
  painter.setBrush(metal);
  painter.drawPath(word);
  painter.setPen(QPen(QColor(60, 40, 20, 160), 0.6));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(word);
  QFont small("DejaVu Serif", 8);
  small.setLetterSpacing(QFont::AbsoluteSpacing, 3);
  painter.setFont(small);
  painter.setPen(QColor(122, 138, 160));
  painter.drawText(QPointF(baseline.x() + 150, baseline.y() - 2), "ONLINE");
}

void Glow(QPainter& painter, QRectF area, QColor colour, double radius) {
  QRadialGradient glow(area.center(), radius);
  glow.setColorAt(0.0, colour);
  QColor clear = colour;
  clear.setAlpha(0);
  glow.setColorAt(1.0, clear);
  painter.setPen(Qt::NoPen);
  painter.setBrush(glow);
  // Only the area's centre and aspect matter: 160 × 70 with radius 95 gives a vertical radius of
  // 95 · 70 / 160 · 1.6 = 66.5.
  painter.drawEllipse(area.center(), radius, radius * area.height() / area.width() * 1.6);
}

QImage MainSkin() {
  QImage image = NewImage(kWindowWidth, kWindowHeight);
  // Rows 0–38 are the title, 39–446 the page, and 447–576 the 130-row band.
  const QRect title(0, 0, kWindowWidth, 39);
  const QRect page(0, 39, kWindowWidth, 408);
  const QRect band(0, 447, kWindowWidth, kWindowHeight - 447);

  FillGradient(image, title, QColor(50, 58, 72), QColor(30, 34, 42), 3, 1);
  BrushStreaks(image, title, 3, 2);
  Rims(image, title, 24, 0);
  PaintBackdrop(image, page);
  FillGradient(image, band, QColor(40, 46, 56), QColor(24, 27, 33), 2, 3);
  BrushStreaks(image, band, 3, 4);
  Vignette(image, band, 0.35);
  Rims(image, band, 26, 0);
  {
    // The painter lives in a block so it finishes before the pixel-level helpers touch the image
    // again.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    PaintWordMark(painter, QPointF(20, 29));
    // The page sits in a thin bevel: dark above, light below, a hairline on the sides.
    painter.setPen(QColor(10, 11, 14));
    // Row 38 is the title's last row and row 447 the band's first, framing the page.
    painter.drawLine(0, 38, kWindowWidth - 1, 38);
    painter.setPen(QColor(84, 96, 116));
    painter.drawLine(0, 447, kWindowWidth - 1, 447);
    painter.setPen(QColor(0, 0, 0, 90));
    painter.drawLine(1, 39, 1, 446);
    painter.drawLine(kWindowWidth - 2, 39, kWindowWidth - 2, 446);
  }
  // The path line sits on a near-black field (its labels paint (1, 1, 1)); the progress rows sit
  // in a recessed well that holds them in every layout; the main button sits in a socket.
  Recess(image, QRect(18, 463, 504, 27), QColor(4, 4, 6));
  Recess(image, QRect(14, 494, 666, 50), QColor(26, 30, 36));
  // The socket's recess must come before the glow below, which is clipped to its inside.
  Recess(image, QRect(688, 450, 170, 98), QColor(34, 22, 20));
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel inside the socket recess, so the glow leaves the recess edges intact.
    painter.setClipRect(QRect(689, 451, 168, 96));
    Glow(painter, QRectF(693, 456, 160, 70), QColor(255, 110, 30, 130), 95);
    painter.setClipping(false);
    // Rivets at the band's corners.
    for (const QPointF at : {QPointF(8, 455), QPointF(864, 455), QPointF(8, 569), QPointF(864, 569)}) {
      QRadialGradient rivet(at - QPointF(1, 1), 4);
      rivet.setColorAt(0, QColor(150, 160, 176));
      rivet.setColorAt(1, QColor(30, 34, 40));
      painter.setBrush(rivet);
      painter.setPen(Qt::NoPen);
      painter.drawEllipse(at, 3, 3);
    }
  }
  // The outline: a light rim on top, a dark one below, then the key colour outside the corners.
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(96, 108, 128), 1));
  painter.setBrush(Qt::NoBrush);
  // Half-pixel offsets put the 1-pixel pen on pixel centres.
  painter.drawRoundedRect(QRectF(0.5, 0.5, kWindowWidth - 1, kWindowHeight - 1), kCornerRadius,
                          kCornerRadius);
  // The painter ends before KeyCorners so its output is complete before the outside is keyed.
  painter.end();
  KeyCorners(image, kCornerRadius, kWindowKey);
  return image;
}

QImage MessageBoxSkin() {
  QImage image = NewImage(271, 207);
  FillGradient(image, QRect(0, 0, 271, 207), QColor(46, 54, 66), QColor(24, 27, 33), 3, 21);
  BrushStreaks(image, QRect(0, 0, 271, 207), 2, 22);
  // The title strip is repainted over the body gradient, then given its own rims.
  FillGradient(image, QRect(0, 0, 271, 28), QColor(58, 66, 80), QColor(34, 38, 46), 3, 23);
  Rims(image, QRect(0, 0, 271, 28), 28, 14);
  Vignette(image, QRect(0, 0, 271, 207), 0.3);
  Recess(image, QRect(8, 60, 255, 82), QColor(20, 23, 28));
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font("DejaVu Serif", 9, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    painter.setFont(font);
    painter.setPen(QColor(8, 9, 12));
    // A dark copy one pixel down-right is drawn before the gold text to read as a shadow.
    painter.drawText(QRect(1, 1, 271, 28), Qt::AlignCenter, "VELIRO");
    painter.setPen(QColor(214, 182, 120));
    painter.drawText(QRect(0, 0, 271, 28), Qt::AlignCenter, "VELIRO");
    Glow(painter, QRectF(40, 140, 191, 50), QColor(255, 120, 40, 50), 110);
    painter.setPen(QPen(QColor(96, 108, 128), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(0.5, 0.5, 270, 206), kCornerRadius, kCornerRadius);
  }
  KeyCorners(image, kCornerRadius, kWindowKey);
  return image;
}

QImage LabelBackground() {
  QImage image = NewImage(213, 22);
  FillGradient(image, image.rect(), QColor(32, 36, 44), QColor(26, 30, 36), 2, 31);
  // PaintCatalogue passes indexed images through unchanged, so this one stays 8-bit.
  return image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
}

// Nine slices of 11 pixels: 0 track start, 1 track before the bar, 2 bar start cap, 3 bar centre
// mark, 4 bar body, 5 bar end cap, 6 track after the bar, 7 track, 8 track end. Rounded ends are
// keyed cyan, so a stretched bar keeps its caps.
QImage BarSkin(QColor core, QColor edge) {
  constexpr int kSlice = 11;
  // 9 slices of 11 pixels make a 99 × 12 strip; slice(i) starts at x = 11·i.
  QImage image = NewImage(kSlice * 9, 12);
  const auto slice = [](int index) { return QRect(index * kSlice, 0, kSlice, 12); };
  for (const int track : {0, 1, 6, 7, 8}) {
    // Track slices get their own seeds 40 + index.
    FillGradient(image, slice(track), QColor(8, 10, 14), QColor(30, 34, 42), 1, 40u + unsigned(track));
    Rims(image, slice(track), 0, 0);
  }
  for (const int bar : {2, 3, 4, 5}) {
    QPainter painter(&image);
    QLinearGradient tube(0, 0, 0, 12);
    tube.setColorAt(0.0, edge.darker(160));
    tube.setColorAt(0.25, core.lighter(150));
    tube.setColorAt(0.5, core);
    tube.setColorAt(1.0, edge.darker(200));
    painter.fillRect(slice(bar), tube);
    // The highlight line along the glass.
    painter.setPen(QColor(255, 255, 255, 110));
    painter.drawLine(slice(bar).left(), 2, slice(bar).right(), 2);
  }
  {
    QPainter painter(&image);
    painter.setPen(QColor(255, 255, 255, 60));
    // The centre mark falls on x = 38, the centre column of slice 3 (33–43), from row 3 to row 9.
    painter.drawLine(slice(3).center().x(), 3, slice(3).center().x(), 9);
  }
  // Round the caps of the track and of the bar.
  const auto keyCorner = [&image](int x, int y) { image.setPixel(x, y, kBarKey.rgb()); };
  for (const int y : {0, 11}) {
    keyCorner(0, y);
    keyCorner(slice(8).right(), y);
    keyCorner(slice(2).left(), y);
    keyCorner(slice(5).right(), y);
  }
  return image;
}

enum class Tone { kEmber, kSteel, kGold, kVerdant };

struct FaceColours {
  QColor top;
  QColor bottom;
  QColor rim;
};

FaceColours ColoursFor(Tone tone) {
  switch (tone) {
    case Tone::kEmber: return {QColor(214, 92, 40), QColor(110, 20, 16), QColor(255, 190, 120)};
    case Tone::kGold: return {QColor(226, 150, 44), QColor(120, 54, 12), QColor(255, 220, 150)};
    case Tone::kVerdant: return {QColor(70, 120, 84), QColor(22, 46, 32), QColor(150, 210, 160)};
    case Tone::kSteel: break;
  }
  // Steel is also what any tone not listed above returns.
  return {QColor(78, 90, 108), QColor(32, 37, 46), QColor(150, 164, 186)};
}

enum class Face { kNormal, kPressed, kHover, kDisabled };

QColor Adjust(QColor colour, Face face) {
  switch (face) {
    case Face::kHover: return colour.lighter(128);
    case Face::kPressed: return colour.darker(135);
    case Face::kDisabled: {
      const int grey = qGray(colour.rgb());
      // Disabled blends one part colour with two parts grey, then keeps 70%: steel top (78, 90,
      // 108), grey 88, becomes (58, 61, 65).
      return QColor((colour.red() + 2 * grey) / 3 * 7 / 10, (colour.green() + 2 * grey) / 3 * 7 / 10,
                    (colour.blue() + 2 * grey) / 3 * 7 / 10);
    }
    case Face::kNormal: break;
  }
  return colour;
}

enum class Glyph { kNone, kClose, kMinimise };

// Height 22 gives 7; heights 30 and 45 are capped at 8.
int RadiusFor(QSize size) { return std::min(size.height() / 3, 8); }

QImage ButtonFace(QSize size, Tone tone, Face face, Glyph glyph, unsigned seed) {
  QImage image = NewImage(size.width(), size.height());
  const FaceColours colours = ColoursFor(tone);
  FillGradient(image, image.rect(), Adjust(colours.top, face), Adjust(colours.bottom, face), 3, seed);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF outline(0.5, 0.5, size.width() - 1, size.height() - 1);
  const int radius = RadiusFor(size);
  // The sheen on the upper half: glass over metal.
  QLinearGradient sheen(0, 0, 0, size.height() / 2.0);
  // A pressed face gets a fainter sheen than the others.
  sheen.setColorAt(0, QColor(255, 255, 255, face == Face::kPressed ? 20 : 60));
  sheen.setColorAt(1, QColor(255, 255, 255, 0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(sheen);
  painter.drawRoundedRect(outline.adjusted(2, 1, -2, -size.height() / 2.0), radius, radius);
  if (face == Face::kHover) {
    QRadialGradient halo(QPointF(size.width() / 2.0, size.height()), size.width() / 1.5);
    halo.setColorAt(0, QColor(255, 230, 180, 70));
    halo.setColorAt(1, QColor(255, 230, 180, 0));
    painter.setBrush(halo);
    painter.drawRoundedRect(outline, radius, radius);
  }
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Adjust(colours.rim, face), 1));
  // The inner rim sits one pixel in with radius one smaller, inside the dark outer outline.
  painter.drawRoundedRect(outline.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
  painter.setPen(QPen(QColor(6, 6, 8), 1));
  painter.drawRoundedRect(outline, radius, radius);
  if (glyph != Glyph::kNone) {
    // Pressed shifts the glyph one pixel down and right.
    const QPointF c(size.width() / 2.0 + (face == Face::kPressed ? 1 : 0),
                    size.height() / 2.0 + (face == Face::kPressed ? 1 : 0));
    const QColor ink = face == Face::kDisabled ? QColor(120, 124, 130) : QColor(236, 240, 246);
    // Two passes: a dark shadow offset by one pixel, then the ink at the centre.
    for (const auto& [pen, offset] : {std::pair{QColor(0, 0, 0, 160), 1.0}, std::pair{ink, 0.0}}) {
      painter.setPen(QPen(pen, 2, Qt::SolidLine, Qt::RoundCap));
      if (glyph == Glyph::kClose) {
        painter.drawLine(c + QPointF(-4 + offset, -4 + offset), c + QPointF(4 + offset, 4 + offset));
        painter.drawLine(c + QPointF(4 + offset, -4 + offset), c + QPointF(-4 + offset, 4 + offset));
      } else {
        painter.drawLine(c + QPointF(-4 + offset, 3 + offset), c + QPointF(4 + offset, 3 + offset));
      }
    }
  }
  painter.end();
  // Outside the outline the face is never seen (the mask cuts it away); black keeps it tidy.
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      if (!InsideRounded(x, y, size.width(), size.height(), radius)) image.setPixel(x, y, qRgb(0, 0, 0));
    }
  }
  return image;
}

QImage ButtonMask(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      // The mask uses the same InsideRounded test and RadiusFor as ButtonFace, so mask and face
      // agree pixel for pixel: black inside, white outside.
      const bool inside = InsideRounded(x, y, size.width(), size.height(), RadiusFor(size));
      image.setPixel(x, y, inside ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
  }
  return image;
}

struct ButtonSet {
  // Indices 0–3 follow the Face order PaintCatalogue iterates; index 4 is the mask.
  std::array<int, 5> numbers;   // normal, pressed, hover, disabled, mask
  QSize size;
  Tone tone;
  Glyph glyph;
};

const std::array<ButtonSet, 14>& ButtonSets() {
  static const std::array<ButtonSet, 14> sets{{
      {{170, 166, 168, 167, 169}, {22, 22}, Tone::kSteel, Glyph::kClose},
      {{165, 171, 174, 173, 175}, {22, 22}, Tone::kSteel, Glyph::kMinimise},
      {{187, 188, 190, 189, 191}, {61, 22}, Tone::kSteel, Glyph::kNone},
      {{192, 198, 200, 199, 201}, {157, 45}, Tone::kEmber, Glyph::kNone},
      {{202, 203, 205, 204, 206}, {157, 45}, Tone::kVerdant, Glyph::kNone},
      {{211, 212, 214, 213, 215}, {157, 45}, Tone::kSteel, Glyph::kNone},
      {{237, 244, 246, 245, 247}, {157, 45}, Tone::kSteel, Glyph::kNone},
      {{231, 232, 234, 233, 235}, {157, 45}, Tone::kGold, Glyph::kNone},
      {{197, 193, 195, 194, 196}, {157, 30}, Tone::kSteel, Glyph::kNone},
      {{221, 222, 224, 223, 225}, {157, 30}, Tone::kSteel, Glyph::kNone},
      {{243, 239, 241, 240, 242}, {157, 30}, Tone::kSteel, Glyph::kNone},
      {{248, 254, 258, 256, 259}, {157, 30}, Tone::kSteel, Glyph::kNone},
      {{176, 182, 185, 183, 186}, {77, 30}, Tone::kEmber, Glyph::kNone},
      {{181, 177, 179, 178, 180}, {77, 30}, Tone::kSteel, Glyph::kNone},
  }};
  return sets;
}

}  // namespace

std::map<int, QImage> PaintCatalogue() {
  std::map<int, QImage> catalogue;
  const auto put = [&catalogue](int number, const QImage& image) {
    // operator[] means a later put with the same number replaces the earlier image.
    catalogue[number] =
        image.format() == QImage::Format_Indexed8 ? image : image.convertToFormat(QImage::Format_RGB888);
  };
  put(159, MainSkin());
  put(161, MessageBoxSkin());
  put(156, LabelBackground());
  put(208, BarSkin(QColor(90, 170, 255), QColor(30, 80, 160)));
  put(210, BarSkin(QColor(255, 176, 64), QColor(170, 70, 20)));
  {
    // The standalone backdrop starts its area at row 0, while the main skin's page starts at row
    // 39, so the absolutely placed scene sits 39 rows higher relative to the sky here.
    QImage picture = NewImage(872, 376);
    PaintBackdrop(picture, picture.rect());
    put(236, picture);
  }
  for (const ButtonSet& set : ButtonSets()) {
    const std::array<Face, 4> faces{Face::kNormal, Face::kPressed, Face::kHover, Face::kDisabled};
    for (std::size_t i = 0; i < faces.size(); ++i) {
      // Each face is seeded with its own number, so faces of one set differ in grain.
      put(set.numbers[i], ButtonFace(set.size, set.tone, faces[i], set.glyph, unsigned(set.numbers[i])));
    }
    put(set.numbers[4], ButtonMask(set.size));
  }
  return catalogue;
}

}  // namespace skingen
