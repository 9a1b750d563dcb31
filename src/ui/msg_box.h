#pragma once
// The launcher's one message box: skinned and shaped, a title line, a message whose "|^"
// separators put each part on a band of its own, and one button ("Confirm") or two ("Confirm",
// "Close").

#include <QDialog>
#include <QImage>
#include <QPoint>

namespace veliro::ui {

class CSkinButtonEx;

class CMsgBox final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTypeTwoButtons = 10;
  static constexpr int kTypeOneButton = 20;
  static constexpr int kResultConfirm = 50;
  static constexpr int kResultClose = 60;
  static constexpr int kResultOther = 61;

  CMsgBox(QWidget* owner, int type, const QString& title, const QString& message);

  // Shows the box modally and returns 50, 60 or 61.
  int Run();
  void reject() override;

  // Where each part of the message is drawn: one rectangle per "|^" band, or the single area.
  std::vector<QRect> MessageBands() const;
  CSkinButtonEx* ConfirmButton() const noexcept { return m_confirm; }
  CSkinButtonEx* CloseButton() const noexcept { return m_close; }
  int Type() const noexcept { return m_type; }
  const QString& Message() const noexcept { return m_message; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void PlaceButtons();
  QStringList MessageParts() const;

  int m_type;
  QString m_title;
  QString m_message;
  QImage m_skin;
  CSkinButtonEx* m_confirm;
  CSkinButtonEx* m_close;
  QPoint m_dragOffset;
  bool m_dragging = false;
};

}  // namespace veliro::ui
