/*
 * Pixel-level painting helpers that every skin is built from: gradients with grain, brushed
 * streaks, vignettes, rims, sunk fields and rounded-corner keying on a QImage. Each helper
 * intersects its area with the image first and writes through setPixel, keeping channels in 0–255
 * with Clamp. Random helpers take an explicit seed for a fresh mt19937 and draw in row-major
 * order, so equal seeds and sizes give equal pixels. KeyCorners relies on InsideRounded and
 * overwrites everything outside the shape, so callers run it last.
 */
#include "material.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace skingen {
namespace {

int Clamp(int value) { return std::clamp(value, 0, 255); }

// Adds the same delta to all three channels; (250, 10, 100) shifted by 20 gives (255, 30, 120).
QRgb Shift(QRgb pixel, int delta) {
  return qRgb(Clamp(qRed(pixel) + delta), Clamp(qGreen(pixel) + delta), Clamp(qBlue(pixel) + delta));
}

// Rounds to nearest; mixing 50 toward 30 at t = 0.5 gives 40.
int Mix(int from, int to, double t) { return static_cast<int>(std::lround(from + (to - from) * t)); }

}  // namespace

void FillGradient(QImage& image, const QRect& area, QColor top, QColor bottom, int grain,
                  unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> noise(-grain, grain);
  const QRect clipped = area & image.rect();
  for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
    // t is measured against the unclipped area, so a clipped gradient keeps the colours the full
    // area would have; a one-row area gets the top colour.
    const double t = area.height() > 1 ? double(y - area.top()) / (area.height() - 1) : 0.0;
    const int r = Mix(top.red(), bottom.red(), t);
    const int g = Mix(top.green(), bottom.green(), t);
    const int b = Mix(top.blue(), bottom.blue(), t);
    for (int x = clipped.left(); x <= clipped.right(); ++x) {
      // One noise value serves all three channels, so grain changes brightness, not hue.
      const int n = grain > 0 ? noise(random) : 0;
      image.setPixel(x, y, qRgb(Clamp(r + n), Clamp(g + n), Clamp(b + n)));
    }
  }
}

void BrushStreaks(QImage& image, const QRect& area, int strength, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> level(-strength, strength);
  const QRect clipped = area & image.rect();
  for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
    // A streak keeps its brightness along the row and drifts slowly, as a brush leaves it.
    int streak = level(random);
    for (int x = clipped.left(); x <= clipped.right(); ++x) {
      // The streak drifts at absolute x multiples of 37, keeping three quarters of the old level;
      // integer division truncates, so 3 blended with -3 gives (9 - 3) / 4 = 1.
      if (x % 37 == 0) streak = (streak * 3 + level(random)) / 4;
      image.setPixel(x, y, Shift(image.pixel(x, y), streak));
    }
  }
}

void Vignette(QImage& image, const QRect& area, double depth) {
  const QRect clipped = area & image.rect();
  const double cx = area.center().x();
  const double cy = area.center().y();
  const double rx = area.width() / 2.0;
  const double ry = area.height() / 2.0;
  for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
    for (int x = clipped.left(); x <= clipped.right(); ++x) {
      const double dx = (x - cx) / rx;
      const double dy = (y - cy) / ry;
      // Distances are normalised per axis, so the falloff is elliptical; dividing by 1.2 keeps
      // edge midpoints below full depth.
      const double d = std::min(1.0, std::sqrt(dx * dx + dy * dy) / 1.2);
      // With depth 0.35, an edge midpoint gives d ≈ 0.833 and factor ≈ 0.757, while a corner
      // clamps d to 1 and gets 0.65.
      const double factor = 1.0 - depth * d * d;
      const QRgb p = image.pixel(x, y);
      image.setPixel(x, y, qRgb(int(qRed(p) * factor), int(qGreen(p) * factor),
                                int(qBlue(p) * factor)));
    }
  }
}

void Rims(QImage& image, const QRect& area, int light, int dark) {
  const QRect clipped = area & image.rect();
  for (int x = clipped.left(); x <= clipped.right(); ++x) {
    // Rims use the area's own top and bottom rows, and only for columns inside the image.
    if (area.top() >= 0) image.setPixel(x, area.top(), Shift(image.pixel(x, area.top()), light));
    if (area.bottom() < image.height()) {
      image.setPixel(x, area.bottom(), Shift(image.pixel(x, area.bottom()), -dark));
    }
  }
}

void Recess(QImage& image, const QRect& area, QColor fill) {
  const QRect clipped = area & image.rect();
  for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
    for (int x = clipped.left(); x <= clipped.right(); ++x) {
      // The field keeps a trace of the material's grain so it does not read as a flat box.
      const QRgb p = image.pixel(x, y);
      // The fill weighs three to one over the existing pixel: existing 40 with fill 4 gives (40 +
      // 12) / 4 = 13.
      image.setPixel(x, y, qRgb((qRed(p) + 3 * fill.red()) / 4, (qGreen(p) + 3 * fill.green()) / 4,
                                (qBlue(p) + 3 * fill.blue()) / 4));
    }
  }
  for (int x = clipped.left(); x <= clipped.right(); ++x) {
    image.setPixel(x, clipped.top(), Shift(image.pixel(x, clipped.top()), -14));
    image.setPixel(x, clipped.bottom(), Shift(image.pixel(x, clipped.bottom()), 22));
  }
  for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
    // Corner pixels of the field receive both a row shift and a column shift.
    image.setPixel(clipped.left(), y, Shift(image.pixel(clipped.left(), y), -10));
    image.setPixel(clipped.right(), y, Shift(image.pixel(clipped.right(), y), 12));
  }
}

bool InsideRounded(int x, int y, int width, int height, int radius) {
  // cx and cy are the nearest point of the inner rectangle left after removing the radius on each
  // side; a coordinate left unchanged means the pixel lies in a straight band and is inside.
  const int cx = x < radius ? radius : (x >= width - radius ? width - radius - 1 : x);
  const int cy = y < radius ? radius : (y >= height - radius ? height - radius - 1 : y);
  if (cx == x || cy == y) return true;
  const double dx = x - cx;
  const double dy = y - cy;
  // Width 22 with radius 7: (0, 0) is 98 from the corner centre (7, 7), above 7.25² = 52.56, so
  // outside; (2, 2) is 50, so inside.
  return dx * dx + dy * dy <= (radius + 0.25) * (radius + 0.25);
}

// Every pixel outside the rounded shape is overwritten, so this runs after all other painting.
void KeyCorners(QImage& image, int radius, QColor key) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (!InsideRounded(x, y, image.width(), image.height(), radius)) {
        image.setPixel(x, y, key.rgb());
      }
    }
  }
}

}  // namespace skingen
