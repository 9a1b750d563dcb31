#pragma once
// A static text with its own colours, font and background: a colour, if set, covers the
// background bitmap.

#include <QColor>
#include <QImage>
#include <QWidget>

namespace veliro::ui {

class CSkinLabel final : public QWidget {
  Q_OBJECT

 public:
  // Alignment bits: 1 left, 2 centre, 4 right; 8 top, 16 middle, 32 bottom.
  static constexpr int kLeft = 1, kCentre = 2, kRight = 4, kTop = 8, kMiddle = 16, kBottom = 32;

  explicit CSkinLabel(QWidget* parent);

  void SetText(const QString& text);
  void SetTextColor(QColor colour);
  // An invalid colour means none.
  void SetBkColor(QColor colour);
  // A catalogue number, -1 for none.
  void SetBkBitmap(int number);
  void SetFontName(const QString& face);
  void SetFontSize(int pixelHeight);
  void SetFontBold(bool bold);
  void SetAlignment(int alignment);

  const QString& Text() const noexcept { return m_text; }
  QColor TextColor() const noexcept { return m_textColour; }
  QColor BkColor() const noexcept { return m_bkColour; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_text;
  QColor m_textColour{Qt::black};
  QColor m_bkColour;
  QImage m_bkBitmap;
  QString m_face;
  int m_height = 11;
  bool m_bold = false;
  int m_alignment = kLeft;
};

}  // namespace veliro::ui
