/*
 * A Qt button painted entirely from skin bitmaps: SetSkin loads the faces and shapes the widget by
 * its mask, SetText sets the caption and its font, and SetLook applies both from one ButtonLook.
 * The enter and leave handlers track hover. paintEvent picks a face from the enabled, pressed,
 * checked and hover state, then draws the caption through DrawCaption.
 */
#include "ui/skin_button.h"

#include <QFontMetrics>
#include <QPainter>

#include "ui/skin_images.h"

namespace veliro::ui {

CSkinButtonEx::CSkinButtonEx(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_Hover);
}

void CSkinButtonEx::SetSkin(int normal, int pressed, int hover, int disabled, int focus, int mask) {
  // Catalogue number 0 yields a null image, which paintEvent replaces with a plain button-coloured
  // fill.
  const auto load = [](int number) { return number != 0 ? LoadSkinBitmap(number) : QImage(); };
  m_normal = load(normal);
  m_pressed = load(pressed);
  m_hover = load(hover);
  // A disabled number of 0 reuses the normal face, so a disabled button still shows its skin
  // rather than the palette fill.
  m_disabled = disabled != 0 ? load(disabled) : m_normal;
  m_focus = load(focus);
  m_mask = load(mask);
  if (m_mask.isNull()) {
    clearMask();
  } else {
    // The mask decides the widget's size, the same size sizeHint reports.
    resize(m_mask.size());
    setMask(RegionFromImage(m_mask, kMaskKeyColour));
  }
  update();
}

void CSkinButtonEx::SetText(const QString& text, QColor colour, int height, int weight) {
  setText(text);
  m_textColour = colour;
  setFont(LauncherFont(font().family(), height, weight));
  update();
}

void CSkinButtonEx::SetLook(const ButtonLook& look) {
  // The first call always applies because m_bHasLook starts false; later calls with an equal look
  // skip reloading every bitmap.
  if (m_bHasLook && look == m_look) return;
  m_look = look;
  m_bHasLook = true;
  // faces[0..3] are normal, pressed, hover and disabled; a look never sets a focus face.
  SetSkin(look.faces[0], look.faces[1], look.faces[2], look.faces[3], 0, look.mask);
  SetText(QString::fromStdString(look.caption), ToQColor(look.captionColour), look.fontHeight,
          look.fontWeight);
}

void CSkinButtonEx::enterEvent(QEnterEvent* event) {
  m_bHover = true;
  update();
  QAbstractButton::enterEvent(event);
}

void CSkinButtonEx::leaveEvent(QEvent* event) {
  m_bHover = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void CSkinButtonEx::DrawCaption(QPainter& painter, QPoint offset, QColor colour) const {
  if (text().isEmpty()) return;
  // Two pixels are kept free on each side, so a 22-pixel button leaves 18 pixels for its caption.
  const QRect area = rect().adjusted(2, 0, -2, 0).translated(offset);
  // A caption wider than its button (the 22-pixel close button's "Close") would show as a cut
  // fragment; the face's own glyph says it instead.
  if (QFontMetrics(font()).horizontalAdvance(text()) > area.width()) return;
  painter.setFont(font());
  painter.setPen(colour);
  painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, text());
}

void CSkinButtonEx::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  if (!isEnabled()) {
    if (m_disabled.isNull()) painter.fillRect(rect(), palette().button());
    else painter.drawImage(0, 0, m_disabled);
    // The caption is drawn twice, light and then grey one pixel up and to the left, which gives
    // the disabled caption an etched look.
    DrawCaption(painter, QPoint(0, 0), palette().color(QPalette::Light));
    DrawCaption(painter, QPoint(-1, -1), QColor(128, 128, 128));
    return;
  }
  QPoint offset(0, 0);
  const QImage* face = &m_normal;
  // Pressed or checked wins over hover and focus, and shifts the caption one pixel right and down
  // so it seems pushed in.
  if (isDown() || isChecked()) {
    face = &m_pressed;
    offset = QPoint(1, 1);
  } else if (m_bHover && !m_hover.isNull()) {
    face = &m_hover;
  } else if (hasFocus() && !m_focus.isNull()) {
    face = &m_focus;
  }
  if (face->isNull()) painter.fillRect(rect(), palette().button());
  else painter.drawImage(0, 0, *face);
  // Embossed: a dark line under the caption lifts it off the metal.
  DrawCaption(painter, offset + QPoint(0, 1), QColor(0, 0, 0, 150));
  DrawCaption(painter, offset, m_textColour);
}

}  // namespace veliro::ui
