/*
 * A label widget that draws itself. Each setter stores one property and schedules a repaint.
 * paintEvent builds the font through LauncherFont and maps the label's own alignment bits onto Qt
 * flags.
 */
#include "ui/skin_label.h"

#include <QPainter>

#include "ui/skin_images.h"

namespace veliro::ui {

CSkinLabel::CSkinLabel(QWidget* parent) : QWidget(parent) {
  // Qt does not clear the background of an opaque widget, so paintEvent must cover every pixel
  // itself, which its white fill does.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CSkinLabel::SetText(const QString& text) {
  // Setting the same text again skips the repaint.
  if (text == m_text) return;
  m_text = text;
  update();
}
void CSkinLabel::SetTextColor(QColor colour) { m_textColour = colour; update(); }
void CSkinLabel::SetBkColor(QColor colour) { m_bkColour = colour; update(); }
void CSkinLabel::SetBkBitmap(int number) {
  // Unlike on the button, 0 here is a valid catalogue number; only negative numbers mean none.
  m_bkBitmap = number >= 0 ? LoadSkinBitmap(number) : QImage();
  update();
}
void CSkinLabel::SetFontName(const QString& face) { m_face = face; update(); }
void CSkinLabel::SetFontSize(int pixelHeight) { m_height = pixelHeight; update(); }
void CSkinLabel::SetFontBold(bool bold) { m_bold = bold; update(); }
void CSkinLabel::SetAlignment(int alignment) { m_alignment = alignment; update(); }

void CSkinLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);   // Qt double-buffers widgets: the label never flickers
  painter.fillRect(rect(), Qt::white);
  if (!m_bkBitmap.isNull()) painter.drawImage(0, 0, m_bkBitmap);
  if (m_bkColour.isValid()) painter.fillRect(rect(), m_bkColour);
  Qt::Alignment align = Qt::AlignLeft;
  // Right overrides centre when both bits are set; vertically, middle wins over bottom, and top is
  // the fallback.
  if (m_alignment & kCentre) align = Qt::AlignHCenter;
  if (m_alignment & kRight) align = Qt::AlignRight;
  if (m_alignment & kMiddle) align |= Qt::AlignVCenter;
  else if (m_alignment & kBottom) align |= Qt::AlignBottom;
  else align |= Qt::AlignTop;
  painter.setRenderHint(QPainter::TextAntialiasing);
  // Bold maps to weight 700, plain to 400.
  painter.setFont(LauncherFont(m_face, m_height, m_bold ? 700 : 400));
  painter.setPen(m_textColour);
  painter.drawText(rect(), static_cast<int>(align) | Qt::TextSingleLine, m_text);
}

}  // namespace veliro::ui
