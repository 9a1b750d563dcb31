#pragma once
// A progress bar drawn from a skin cut into nine slices (track ends, track, bar caps, body and
// centre mark); cyan pixels of the skin are transparent. It keeps its own remaining-time
// estimate from the moment it was made.

#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <array>
#include <string>

namespace veliro::ui {

class CSkinProgress final : public QWidget {
  Q_OBJECT

 public:
  // Takes `host`'s rectangle in its parent (the host stays as it is; the window hides it).
  CSkinProgress(QWidget* host, int upper, int skinNumber);

  void SetRange(int lower, int upper);
  // Clamped to the range; repaints and recomputes the remaining time.
  void SetPos(int position);
  int Pos() const noexcept { return m_position; }
  // The remaining time computed at the last repaint, "hh:mm:ss".
  const std::string& TimeText() const noexcept { return m_timeText; }

  // Where the bar's end lies for the current position (for tests of the slicing).
  int BarEnd() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Slice();

  QImage m_skin;
  std::array<QPixmap, 9> m_slices;
  int m_sliceWidth = 0;
  int m_lower = 0;
  int m_upper = 100;
  int m_position = 0;
  std::string m_timeText = "00:00:00";
  QElapsedTimer m_created;
  QTimer m_repaint;
};

}  // namespace veliro::ui
