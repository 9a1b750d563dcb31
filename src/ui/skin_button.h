#pragma once
// A button drawn from five bitmaps (normal, pressed, hover, disabled, and a mask whose white
// pixels lie outside the button and shape it) with a caption of its own colour and font.

#include <QAbstractButton>
#include <QImage>

#include "app/dialog_face.h"

namespace veliro::ui {

class CSkinButtonEx final : public QAbstractButton {
  Q_OBJECT

 public:
  explicit CSkinButtonEx(QWidget* parent);

  // Loads the faces by catalogue number (0 for none; the disabled face defaults to the normal
  // one), shapes the button by its mask and sizes it to the mask. A mask that does not load
  // leaves the button rectangular.
  void SetSkin(int normal, int pressed, int hover, int disabled, int focus, int mask);
  // The caption, its colour and a font of `height` pixels and `weight` (0 keeps it).
  void SetText(const QString& text, QColor colour, int height, int weight);
  // Both at once, from a look the window decided.
  void SetLook(const ButtonLook& look);

  bool IsHovering() const noexcept { return m_bHover; }
  QSize sizeHint() const override { return m_mask.isNull() ? QSize(80, 24) : m_mask.size(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void DrawCaption(QPainter& painter, QPoint offset, QColor colour) const;

  QImage m_normal, m_pressed, m_hover, m_disabled, m_focus, m_mask;
  QColor m_textColour{Qt::black};
  bool m_bHover = false;
  ButtonLook m_look;
  bool m_bHasLook = false;
};

}  // namespace veliro::ui
