// Paints the launcher's skin catalogue into a folder: one PNG per bitmap number ("159.png") and
// a Qt resource list ("skins.qrc") that builds them into the window library.
//
//   veliro-skingen OUTPUT_DIR

#include <QFile>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>

#include "skins.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: veliro-skingen OUTPUT_DIR\n");
    return 2;
  }
  // Painting needs fonts but no display: a build machine has none.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const QString folder = QString::fromLocal8Bit(argv[1]);

  QFile list(folder + "/skins.qrc");
  if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    std::fprintf(stderr, "veliro-skingen: cannot write %s\n", qPrintable(list.fileName()));
    return 1;
  }
  QTextStream out(&list);
  out << "<RCC>\n  <qresource prefix=\"/skins\">\n";
  for (const auto& [number, image] : skingen::PaintCatalogue()) {
    const QString name = QString::number(number) + ".png";
    if (!image.save(folder + "/" + name, "PNG")) {
      std::fprintf(stderr, "veliro-skingen: cannot write %s\n", qPrintable(name));
      return 1;
    }
    out << "    <file>" << name << "</file>\n";
  }
  out << "  </qresource>\n</RCC>\n";
  return 0;
}
