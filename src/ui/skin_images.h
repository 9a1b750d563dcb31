#pragma once
// The program's own skin bitmaps (painted at build time and built in as resources), looked up by
// their catalogue number, and the window shapes made from them.

#include <QFont>
#include <QImage>
#include <QRegion>

#include "app/dialog_face.h"
#include "app/window_region.h"

namespace veliro::ui {

// The bitmap of a catalogue number; a null image when the program has none.
QImage LoadSkinBitmap(int number);

// The image in the layout the region algorithm reads: its own depth for 8, 16 and 24 bits,
// 32 bits (fourth byte 0, as a display hands it out) for everything else.
DibImage ToDib(const QImage& image);

// The shape of a bitmap: its runs of non-key pixels.
QRegion RegionFromImage(const QImage& image, RGBColour key);

QColor ToQColor(RGBColour colour);

// The launcher's face for labels and boxes, at a pixel height and a weight of 1-1000 (0 keeps
// the normal weight). The face text ("돋움") falls back to a Korean font this host has.
QFont LauncherFont(const QString& face, int pixelHeight, int weight);

// Registers the Korean fallback for the launcher's face texts; call once the application exists.
void InstallFontFallbacks();

}  // namespace veliro::ui
