/*
 * A skinned progress bar that takes the place of a host widget. Slice cuts the skin into nine
 * equal pixmaps stretched to the bar's height, and BarEnd maps the position onto a pixel column.
 * paintEvent tiles the track and bar from right to left, then draws the ends and caps on top. A
 * 500-millisecond timer repaints it so the remaining-time text, refreshed in paintEvent, keeps
 * moving.
 */
#include "ui/skin_progress.h"

#include <QPainter>
#include <algorithm>
#include <chrono>

#include "app/remaining_time.h"
#include "ui/skin_images.h"

namespace veliro::ui {

// Parented to the host's parent and given the host's geometry, so it covers the host in the same
// window.
CSkinProgress::CSkinProgress(QWidget* host, int upper, int skinNumber)
    : QWidget(host->parentWidget()), m_skin(LoadSkinBitmap(skinNumber)), m_upper(upper) {
  setGeometry(host->geometry());
  setCursor(Qt::BusyCursor);
  m_created.start();
  Slice();
  connect(&m_repaint, &QTimer::timeout, this, qOverload<>(&QWidget::update));
  m_repaint.start(500);
}

void CSkinProgress::SetRange(int lower, int upper) {
  m_lower = lower;
  // The upper bound stays at least one above the lower, so BarEnd never divides by zero.
  m_upper = std::max(upper, lower + 1);
  m_position = std::clamp(m_position, m_lower, m_upper);
  update();
}

void CSkinProgress::SetPos(int position) {
  const int clamped = std::clamp(position, m_lower, m_upper);
  if (clamped == m_position) return;
  m_position = clamped;
  update();
}

void CSkinProgress::resizeEvent(QResizeEvent*) { Slice(); }

void CSkinProgress::Slice() {
  m_sliceWidth = 0;
  // A skin narrower than 9 pixels cannot give nine slices; the slice width of 0 then makes
  // paintEvent draw nothing.
  if (m_skin.isNull() || m_skin.width() < 9 || height() <= 0) return;
  // Stretched to the bar's height; the key colour becomes transparent.
  QImage skin = m_skin.scaled(m_skin.width(), height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < skin.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(skin.scanLine(y));
    for (int x = 0; x < skin.width(); ++x) {
      // Pure cyan, whatever its alpha, becomes fully transparent.
      if ((line[x] & 0xFFFFFF) == 0x00FFFF) line[x] = 0;
    }
  }
  // A 90-pixel skin gives slices 10 wide; any columns left over after nine slices are dropped.
  m_sliceWidth = skin.width() / 9;
  for (int i = 0; i < 9; ++i) {
    m_slices[static_cast<std::size_t>(i)] =
        QPixmap::fromImage(skin.copy(i * m_sliceWidth, 0, m_sliceWidth, skin.height()));
  }
}

int CSkinProgress::BarEnd() const {
  const int w = m_sliceWidth;
  const int W = width() + 1;
  const int c = W - w;
  // Example: slice 10, width 199 so W is 200, range 0..100, position 50 gives 50 × 180 / 100 + 10
  // = 100, below the limit of 190. The product is taken in 64 bits so large ranges do not
  // overflow.
  const long long span = static_cast<long long>(m_position - m_lower) * (W - 2 * w);
  return std::min<int>(static_cast<int>(span / (m_upper - m_lower)) + w, c);
}

void CSkinProgress::paintEvent(QPaintEvent*) {
  const auto elapsed = std::chrono::milliseconds(m_created.elapsed());
  // The estimate is recomputed at each repaint, from the time since construction and the current
  // position.
  m_timeText = RemainingTimeText(elapsed, m_position, m_lower, m_upper);
  const int w = m_sliceWidth;
  if (w <= 0) return;   // a skin that cannot be sliced leaves the bar unpainted
  QPainter painter(this);
  const auto tile = [&](int index, int x) { painter.drawPixmap(x, 0, m_slices[static_cast<std::size_t>(index)]); };
  const int W = width() + 1;
  const int c = W - w;
  const int b = BarEnd();
  const int a = std::min(0, b - w);   // the bar starts at the lower bound
  int x = c;
  // Columns right of the bar end get track slice 7, those down to a get body slice 4, and the rest
  // down to w get the track again.
  for (; x > b; x -= w) tile(7, x);
  for (; x >= a; x -= w) tile(4, x);
  for (; x >= w; x -= w) tile(7, x);
  tile(3, (a + b) / 2);
  if (a > w) tile(1, a - w);
  if (b < c - w) tile(6, b + w);
  // Ends and caps are drawn last, so they cover the tiles beneath them.
  tile(0, 0);
  tile(8, c);
  tile(2, a);
  tile(5, b);
}

}  // namespace veliro::ui
