#pragma once
// The painted material every skin is made of: gradients with grain, rims, vignettes and the
// rounded, key-coloured outline that shapes a window. Everything is seeded, so a build produces
// the same pixels every time.

#include <QColor>
#include <QImage>
#include <QRect>

namespace skingen {

// The colour that marks "outside" in a window skin.
inline const QColor kWindowKey(255, 0, 144);
// The colour that marks transparent pixels in a progress bar skin.
inline const QColor kBarKey(0, 255, 255);

// A vertical gradient from `top` to `bottom` over `area`, with seeded grain of +-`grain` levels.
void FillGradient(QImage& image, const QRect& area, QColor top, QColor bottom, int grain,
                  unsigned seed);
// Horizontal streaks, as brushed metal shows them.
void BrushStreaks(QImage& image, const QRect& area, int strength, unsigned seed);
// Darkens toward the edges of `area` by up to `depth` (0-1).
void Vignette(QImage& image, const QRect& area, double depth);
// A 1-pixel lighter line on the upper edge and a darker one on the lower edge of `area`.
void Rims(QImage& image, const QRect& area, int light, int dark);
// A sunk field: darker inside, a dark upper rim and a light lower rim.
void Recess(QImage& image, const QRect& area, QColor fill);
// Paints `key` on every pixel outside a rectangle of the image's size with corners of `radius`.
void KeyCorners(QImage& image, int radius, QColor key);
// True when (x, y) lies inside the rounded rectangle `size` with corners of `radius`.
bool InsideRounded(int x, int y, int width, int height, int radius);

}  // namespace skingen
