#pragma once
// The main window's widgets: a borderless window shaped by its skin, the page above and the
// control band below. It shows what the window's logic decided (DialogControls) and hands the
// user's clicks back to it; it decides nothing itself.

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <map>

#include "app/dialog_face.h"
#include "ui/skin_button.h"
#include "ui/skin_label.h"
#include "ui/skin_progress.h"
#include "ui/web_page.h"

namespace veliro::ui {

class LauncherWindow final : public QWidget {
  Q_OBJECT

 public:
  // What the user does, for the window's logic.
  struct Commands {
    std::function<void()> close, second, main, folder;
    std::function<void(bool)> favourite;
  };

  LauncherWindow(bool withPage, CExplorer1::Events pageEvents, Commands commands);

  // Shows the controls as given; `mayShow` lets the window appear (the page has loaded).
  void Apply(const DialogControls& controls, bool mayShow);
  // Shapes the window after a skin bitmap; false (window left rectangular) when it is missing.
  bool ApplySkin(int bitmap);

  CExplorer1& Page() { return *m_page; }
  CSkinButtonEx* Button(int id) const;
  CSkinLabel* Label(int id) const;
  CSkinProgress* UpperBar() const noexcept { return m_upperBar; }
  CSkinProgress* LowerBar() const noexcept { return m_lowerBar; }
  QLabel* VersionText() const noexcept { return m_version; }
  QCheckBox* Favourite() const noexcept { return m_favourite; }
  bool IsSkinned() const noexcept { return !m_skin.isNull(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  CSkinButtonEx* AddButton(int id);
  CSkinLabel* AddLabel(int id, QRect place, QColor colour, bool bold, QColor background);
  void ApplyRow(const ProgressRow& row, int captionId, int percentId, CSkinProgress* bar);

  Commands m_commands;
  QImage m_skin;
  CExplorer1* m_page;
  std::map<int, CSkinButtonEx*> m_buttons;
  std::map<int, CSkinLabel*> m_labels;
  QWidget* m_upperHost;
  QWidget* m_lowerHost;
  CSkinProgress* m_upperBar;
  CSkinProgress* m_lowerBar;
  QLabel* m_version;
  QCheckBox* m_favourite;
  QLabel* m_picture;
  QPoint m_dragOffset;
  bool m_dragging = false;
  bool m_centred = false;
};

}  // namespace veliro::ui
