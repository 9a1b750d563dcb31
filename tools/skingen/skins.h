#pragma once
// The launcher's skin catalogue, painted: the window and message box skins, the label
// background, the progress bar skins and the five faces of every button, each under its bitmap
// number at the size the launcher expects.

#include <QImage>
#include <map>

namespace skingen {

// Every bitmap of the catalogue by number: 24-bit images (156, the label background, is 8-bit).
std::map<int, QImage> PaintCatalogue();

}  // namespace skingen
