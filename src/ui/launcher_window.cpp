/*
 * Builds the launcher's frameless main window and keeps it in step with the window's logic. The
 * constructor places the page, the hidden picture, the version text, the buttons, the labels, two
 * progress bars and the favourite checkbox at fixed template positions, and keeps buttons and
 * labels in id-keyed maps for Button and Label to look up. ApplySkin later swaps in the skin
 * image, font face and window mask. Apply copies each DialogControls snapshot onto the widgets and
 * shows the window the first time it may. Clicks go back through the Commands callbacks, while the
 * widget itself keeps only drag state and whether it has been centred.
 */
#include "ui/launcher_window.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "base/resource_manager.h"
#include "app/window_region.h"
#include "ui/skin_images.h"

namespace veliro::ui {
namespace {

// Loads string resource `id` from the ResourceManager singleton and reads it as UTF-8 into a
// QString.
QString Text(int id) { return QString::fromStdString(ResourceManager::Instance().LoadString(id)); }
QString Q(const std::string& text) { return QString::fromStdString(text); }
// ControlRect maps field for field, so {24, 468, 250, 17} spans x 24 to 273 and y 468 to 484.
QRect ToQRect(const ControlRect& r) { return QRect(r.x, r.y, r.width, r.height); }

// The window keeps this size only until ApplySkin resizes it to the skin image.
constexpr QSize kTemplateWindowSize(870, 580);
const QColor kLabelBackground(28, 32, 38);
const QColor kPathBackground(1, 1, 1);
const QColor kRowText(112, 138, 173);

}  // namespace

// The page gets this window as its parent and receives `withPage` and the page events unchanged.
LauncherWindow::LauncherWindow(bool withPage, CExplorer1::Events pageEvents, Commands commands)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      m_commands(std::move(commands)),
      m_page(new CExplorer1(this, withPage, std::move(pageEvents))) {
  setObjectName(QStringLiteral("launcherWindow"));
  // paintEvent covers the whole surface, either with a fill or with a skin image of the window's
  // own size, so Qt need not erase the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(kTemplateWindowSize);
  // The page starts below the 39-pixel top strip that holds the version text and the minimise and
  // close buttons.
  m_page->setGeometry(0, 39, 872, 408);

  m_picture = new QLabel(this);   // the template's picture: hidden, never shown
  m_picture->setGeometry(0, 39, 872, 376);
  m_picture->hide();

  // The face is read once here, and ApplySkin applies it again after the language module is
  // loaded.
  const QString face = Text(159);
  m_version = new QLabel(this);
  m_version->setObjectName(QStringLiteral("static1018"));
  m_version->setGeometry(655, 16, 150, 20);
  m_version->setFont(LauncherFont(face, 11, 0));
  m_version->setStyleSheet(QStringLiteral("color: rgb(66, 78, 100); background: transparent;"));

  // Buttons must be added before any Button(id) lookup, because Button returns nullptr for an id
  // that was never added and the connects below dereference its result.
  AddButton(1002)->SetSkin(165, 171, 174, 173, 0, 175);
  Button(1002)->move(815, 10);
  AddButton(1000)->move(840, 10);

  // Every label starts hidden, and Apply decides which ones show. The two path labels share the
  // near-black path background, while the rest use the darker band colour.
  AddLabel(1019, {24, 468, 250, 17}, QColor(179, 179, 179), true, kPathBackground);
  AddLabel(1015, {182, 468, 270, 17}, QColor(81, 96, 117), false, kPathBackground);
  AddLabel(1022, {520, 468, 90, 20}, QColor(255, 255, 255), false, kLabelBackground);
  AddLabel(1017, {615, 468, 75, 20}, QColor(82, 225, 23), true, kLabelBackground);
  AddLabel(1020, {19, 485, 68, 20}, kRowText, false, kLabelBackground);
  AddLabel(1010, {620, 485, 50, 20}, kRowText, true, kLabelBackground);
  AddLabel(1021, {19, 509, 68, 20}, kRowText, false, kLabelBackground);
  AddLabel(1012, {620, 511, 50, 20}, kRowText, true, kLabelBackground);
  AddLabel(1023, {22, 507, 600, 20}, QColor(123, 138, 157), false, kLabelBackground);

  // Each bar is a child of its own host placed at its row (y 485 and y 511), so ApplyRow's bar
  // rectangles are relative to that host.
  m_upperHost = new QWidget(this);
  m_upperHost->setGeometry(79, 485, 533, 12);
  m_upperHost->hide();
  m_lowerHost = new QWidget(this);
  m_lowerHost->setGeometry(79, 511, 533, 12);
  m_lowerHost->hide();
  m_upperBar = new CSkinProgress(m_upperHost, 100, 208);
  m_upperBar->setObjectName(QStringLiteral("upperBar"));
  m_lowerBar = new CSkinProgress(m_lowerHost, 100, 210);
  m_lowerBar->setObjectName(QStringLiteral("lowerBar"));

  m_favourite = new QCheckBox(this);
  m_favourite->setObjectName(QStringLiteral("check1025"));
  m_favourite->setGeometry(10, 550, 200, 20);
  m_favourite->setFont(LauncherFont(face, 11, 0));
  m_favourite->setStyleSheet(QStringLiteral("color: rgb(63, 72, 81); background: transparent;"));
  m_favourite->setFocusPolicy(Qt::NoFocus);
  // `toggled` also fires on changes made in code, but Apply blocks it, so only the user's toggles
  // get here. The callback is checked because Commands may leave it empty.
  connect(m_favourite, &QCheckBox::toggled, this, [this](bool on) {
    if (m_commands.favourite) m_commands.favourite(on);
  });

  AddButton(1014);
  AddButton(1013)->move(693, 456);
  AddButton(1016)->move(693, 505);
  // close, second, main and folder are called unchecked, so the caller must fill all four;
  // minimising is handled here without the logic.
  connect(Button(1000), &QAbstractButton::clicked, this, [this] { m_commands.close(); });
  connect(Button(1016), &QAbstractButton::clicked, this, [this] { m_commands.second(); });
  connect(Button(1013), &QAbstractButton::clicked, this, [this] { m_commands.main(); });
  connect(Button(1014), &QAbstractButton::clicked, this, [this] { m_commands.folder(); });
  connect(Button(1002), &QAbstractButton::clicked, this, [this] { showMinimized(); });
}

// Adding an id twice replaces the map entry, and the earlier button stays alive as a child of the
// window.
CSkinButtonEx* LauncherWindow::AddButton(int id) {
  auto* button = new CSkinButtonEx(this);
  button->setObjectName(QStringLiteral("button%1").arg(id));
  m_buttons[id] = button;
  return button;
}

// All labels share background bitmap 156, size 11, the resource face and left alignment; only
// colour, weight and background differ.
CSkinLabel* LauncherWindow::AddLabel(int id, QRect place, QColor colour, bool bold, QColor background) {
  auto* label = new CSkinLabel(this);
  label->setObjectName(QStringLiteral("label%1").arg(id));
  label->setGeometry(place);
  label->SetBkBitmap(156);
  label->SetTextColor(colour);
  label->SetBkColor(background);
  label->SetFontBold(bold);
  label->SetFontSize(11);
  label->SetFontName(Text(159));
  label->SetAlignment(CSkinLabel::kLeft);
  label->hide();
  m_labels[id] = label;
  return label;
}

// Returns nullptr for an unknown id; this file dereferences the result directly, so only ids added
// in the constructor may be passed.
CSkinButtonEx* LauncherWindow::Button(int id) const {
  const auto found = m_buttons.find(id);
  return found == m_buttons.end() ? nullptr : found->second;
}

CSkinLabel* LauncherWindow::Label(int id) const {
  const auto found = m_labels.find(id);
  return found == m_labels.end() ? nullptr : found->second;
}

// When the bitmap cannot be loaded this returns false and changes nothing, so the window keeps its
// template size and plain fill.
bool LauncherWindow::ApplySkin(int bitmap) {
  QImage skin = LoadSkinBitmap(bitmap);
  if (skin.isNull()) return false;
  // The skin is applied once the language module is loaded: its font (text 159) is the one every
  // text of the band uses from now on.
  const QString face = Text(159);
  for (const auto& [id, label] : m_labels) label->SetFontName(face);
  m_version->setFont(LauncherFont(face, 11, 0));
  m_favourite->setFont(LauncherFont(face, 11, 0));
  m_skin = std::move(skin);
  resize(m_skin.size());   // resized in place: the window keeps its position
  // The mask is rebuilt from the new image on every call, so a skin of another size or outline
  // replaces the previous shape.
  setMask(RegionFromImage(m_skin, kSkinKeyColour));
  update();
  return true;
}

// Geometry, text and position are written even for a hidden row, so a row that reappears already
// shows current values.
void LauncherWindow::ApplyRow(const ProgressRow& row, int captionId, int percentId, CSkinProgress* bar) {
  CSkinLabel* caption = Label(captionId);
  CSkinLabel* percent = Label(percentId);
  caption->setGeometry(ToQRect(row.captionRect));
  caption->SetText(Q(row.caption));
  percent->setGeometry(ToQRect(row.percentRect));
  percent->SetText(Q(row.percent));
  bar->setGeometry(ToQRect(row.barRect));
  bar->SetPos(row.bar);
  caption->setVisible(row.shown);
  percent->setVisible(row.shown);
  bar->setVisible(row.shown);
}

// Runs on every refresh, and positions are set again each time, so the layout never depends on
// where a button was left before.
void LauncherWindow::Apply(const DialogControls& c, bool mayShow) {
  setWindowTitle(Q(c.title));
  m_version->setText(Q(c.versionText));
  Button(1000)->SetLook(c.closeLook);
  Button(1000)->move(840, 10);

  CSkinButtonEx* main = Button(1013);
  main->SetLook(c.mainLook);
  main->move(693, 456);
  main->setEnabled(c.mainEnabled);
  main->setVisible(c.mainShown);
  CSkinButtonEx* second = Button(1016);
  second->SetLook(c.secondLook);
  second->move(693, 505);
  second->setEnabled(c.secondEnabled);
  second->setVisible(c.secondShown);
  CSkinButtonEx* folder = Button(1014);
  folder->SetLook(c.folderLook);
  folder->setGeometry(500, 466, 62, 22);
  folder->setVisible(c.folderShown);

  // The path caption and path text are always shown, unlike the other labels, which follow their
  // shown flags.
  Label(1019)->SetText(Q(c.pathCaption));
  Label(1019)->show();
  Label(1015)->setGeometry(ToQRect(c.pathTextRect));
  Label(1015)->SetText(Q(c.pathText));
  Label(1015)->show();
  Label(1022)->SetText(Q(c.remainingCaption));
  Label(1017)->SetText(Q(c.remainingTime));
  Label(1022)->setVisible(c.remainingShown);
  Label(1017)->setVisible(c.remainingShown);
  ApplyRow(c.upper, 1020, 1010, m_upperBar);
  ApplyRow(c.lower, 1021, 1012, m_lowerBar);
  Label(1023)->SetText(Q(c.infoText));
  Label(1023)->setVisible(c.infoShown);

  {
    // The blocker keeps the logic's own state from being sent back to it through the favourite
    // command.
    const QSignalBlocker quiet(m_favourite);
    m_favourite->setText(Q(c.favouriteCaption));
    m_favourite->setChecked(c.favouriteChecked);
  }
  m_favourite->setVisible(c.favouriteShown);

  // Centring happens only on the first show, so a window the user has dragged keeps its place when
  // shown again. For example, an unskinned 870x580 window on a 1920x1040 area goes to (959,519)
  // minus (434,289), which is (525,230). Without a primary screen it is still marked as centred.
  if (mayShow && !isVisible()) {
    if (!m_centred) {
      if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
      }
      m_centred = true;
    }
    show();
  }
}

void LauncherWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Without a skin the band colour fills everything; with one, the image is drawn unscaled,
  // because ApplySkin has already sized the window to it.
  if (m_skin.isNull()) painter.fillRect(rect(), kLabelBackground);
  else painter.drawImage(0, 0, m_skin);
}

void LauncherWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The whole surface moves the window, as a caption would; the window manager does it where
  // it can, and the window follows the pointer itself where there is none.
  if (windowHandle() != nullptr && windowHandle()->startSystemMove()) return;
  // This keeps the grabbed point under the pointer. A press at global (700,400) on a window at
  // (500,300) gives an offset of (200,100).
  m_dragging = true;
  m_dragOffset = event->globalPosition().toPoint() - pos();
}

void LauncherWindow::mouseMoveEvent(QMouseEvent* event) {
  // The window moves only during a manual drag with the left button held.
  if (m_dragging && (event->buttons() & Qt::LeftButton)) move(event->globalPosition().toPoint() - m_dragOffset);
}

// Any release ends a manual drag.
void LauncherWindow::mouseReleaseEvent(QMouseEvent*) { m_dragging = false; }

void LauncherWindow::keyPressEvent(QKeyEvent* event) {
  // Enter and Escape never close the launcher.
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  // Keys other than the three above get QWidget's default handling.
  QWidget::keyPressEvent(event);
}

void LauncherWindow::closeEvent(QCloseEvent* event) {
  // Closed from outside (the window manager): the same confirmation as the close button.
  event->ignore();
  // Ignoring the event keeps the window open, and the close command decides what happens next.
  m_commands.close();
}

}  // namespace veliro::ui
