/*
 * Implements the skinned modal message box. The constructor loads skin bitmap 161, wires the
 * confirm and close buttons to end the dialog with kResultConfirm or kResultClose, shapes the
 * window and lays out the buttons. Run beeps, centres the box and runs it modally. paintEvent
 * draws the title, then the message parts in the rectangles MessageBands derives from the "|^"
 * split and the box type. Escape, Enter and a system close all answer kResultOther, and a left
 * drag anywhere moves the box.
 */
#include "ui/msg_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "base/resource_manager.h"
#include "app/window_region.h"
#include "ui/skin_button.h"
#include "ui/skin_images.h"

namespace veliro::ui {
namespace {

QString Text(int id) { return QString::fromStdString(ResourceManager::Instance().LoadString(id)); }

// This size is used only when the skin cannot be loaded; otherwise the box is fixed to the skin's
// size.
constexpr QSize kTemplateSize(278, 151);   // 185 x 93 dialog units of the template
constexpr int kButtonTop = 150;

}  // namespace

// Any type other than kTypeOneButton becomes two buttons, so an unknown value still gives a usable
// box.
CMsgBox::CMsgBox(QWidget* owner, int type, const QString& title, const QString& message)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      m_type(type == kTypeOneButton ? kTypeOneButton : kTypeTwoButtons),
      m_title(title),
      m_message(message),
      m_skin(LoadSkinBitmap(161)),
      m_confirm(new CSkinButtonEx(this)),
      m_close(new CSkinButtonEx(this)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setWindowTitle(title);
  m_confirm->setObjectName(QStringLiteral("button1001"));
  m_close->setObjectName(QStringLiteral("button1003"));
  m_confirm->SetSkin(176, 182, 185, 183, 0, 186);
  m_confirm->SetText(Text(267), QColor(255, 255, 255), 12, 1000);
  m_close->SetSkin(181, 177, 179, 178, 0, 180);
  m_close->SetText(Text(269), QColor(255, 255, 255), 12, 1000);
  connect(m_confirm, &QAbstractButton::clicked, this, [this] { done(kResultConfirm); });
  connect(m_close, &QAbstractButton::clicked, this, [this] { done(kResultClose); });

  if (m_skin.isNull()) {
    resize(kTemplateSize);
  } else {
    setFixedSize(m_skin.size());
    setMask(RegionFromImage(m_skin, kSkinKeyColour));
  }
  if (m_type == kTypeOneButton) m_close->hide();
  // Runs after the size is settled, because the button positions are derived from width().
  PlaceButtons();
}

int CMsgBox::Run() {
  if (m_type == kTypeOneButton) QApplication::beep();   // the information sound
  else QApplication::beep();                            // the default beep
  // Centred on the owner when it shows, else on the screen.
  const QWidget* owner = parentWidget();
  // The box is centred on the owner's frame if the owner is visible, otherwise on the box's
  // screen, otherwise on a fixed 1024x768 area. For example, an owner frame at (500,300) sized
  // 870x580 has its centre at (934,589); minus (138,75) for a 278x151 box, that puts the box at
  // (796,514).
  const QRect area = owner != nullptr && owner->isVisible() ? owner->frameGeometry()
                     : screen() != nullptr                   ? screen()->availableGeometry()
                                                             : QRect(0, 0, 1024, 768);
  move(area.center() - rect().center());
  return exec();
}

void CMsgBox::PlaceButtons() {
  // At width 278, cx is 139: a lone confirm button goes to x 100, while a pair goes to x 61 and x
  // 139.
  const int cx = width() / 2;
  if (m_type == kTypeOneButton) {
    m_confirm->move(cx - 39, kButtonTop);
  } else {
    m_confirm->move(cx - 78, kButtonTop);
    m_close->move(cx, kButtonTop);
  }
}

QStringList CMsgBox::MessageParts() const {
  // Empty parts are kept, so "A|^|^B" gives three parts, and the empty middle part still takes a
  // band of its own.
  return m_message.split(QStringLiteral("|^"), Qt::KeepEmptyParts);
}

std::vector<QRect> CMsgBox::MessageBands() const {
  const int left = 10;
  const int right = width() - 10;
  std::vector<QRect> bands;
  const QStringList parts = MessageParts();
  // Each part gets a 12-pixel band, 18 pixels below the last, so three parts start at y 65, 83 and
  // 101. A single part gets one area whose height depends on the type: y 65 to 176 for one button,
  // y 90 to 151 for two.
  if (parts.size() > 1) {
    for (int i = 0; i < parts.size(); ++i) bands.emplace_back(QPoint(left, 65 + 18 * i), QPoint(right - 1, 76 + 18 * i));
  } else if (m_type == kTypeOneButton) {
    bands.emplace_back(QPoint(left, 65), QPoint(right - 1, 176));
  } else {
    bands.emplace_back(QPoint(left, 90), QPoint(right - 1, 151));
  }
  return bands;
}

void CMsgBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!m_skin.isNull()) painter.drawImage(0, 0, m_skin);
  else painter.fillRect(rect(), QColor(36, 41, 50));
  painter.setRenderHint(QPainter::TextAntialiasing);
  const QString face = Text(159);
  painter.setFont(LauncherFont(face, 14, 700));
  painter.setPen(QColor(220, 236, 252));
  // The right edge width()-11 gives the same 10-pixel margin on both sides as the message bands.
  painter.drawText(QRect(QPoint(10, 35), QPoint(width() - 11, 49)),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_title);
  painter.setFont(LauncherFont(face, 11, 0));
  painter.setPen(QColor(144, 164, 188));
  const QStringList parts = MessageParts();
  const std::vector<QRect> bands = MessageBands();
  for (std::size_t i = 0; i < bands.size(); ++i) {
    // With several parts, bands holds one entry per part, so index i is valid. With one part there
    // is a single band, and the whole message is drawn in it.
    const QString& part = parts.size() > 1 ? parts[static_cast<int>(i)] : m_message;
    // A band is 12 pixels high; the text may reach a little below it, as the original's does.
    QRect band = bands[i];
    if (parts.size() > 1) band.setBottom(band.bottom() + 6);
    painter.drawText(band, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, part);
  }
}

void CMsgBox::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // All three keys end the box with kResultOther, instead of QDialog's default accept or
      // reject.
      done(kResultOther);
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void CMsgBox::reject() {
  // A system close answers "other", like Escape.
  done(kResultOther);
}

void CMsgBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The box moves as if its caption were held; the window manager does it where it can.
  if (windowHandle() != nullptr && windowHandle()->startSystemMove()) return;
  m_dragging = true;
  // The offset is measured from the frame's top-left, the same point move() positions, so the
  // grabbed spot stays under the pointer.
  m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void CMsgBox::mouseMoveEvent(QMouseEvent* event) {
  // A move without the left button ends the manual drag; no release handler exists, so this is
  // where the drag stops.
  if (m_dragging && (event->buttons() & Qt::LeftButton)) move(event->globalPosition().toPoint() - m_dragOffset);
  else m_dragging = false;
}

}  // namespace veliro::ui
