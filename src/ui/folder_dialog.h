#pragma once
// The folder picker: a title line, the selected folder shown as it changes, and the chosen
// folder as a path of the launcher's (Windows) view.

#include <QString>
#include <string>

class QWidget;

namespace veliro::ui {

class CFolderDialog {
 public:
  static constexpr int kChosen = 1;
  static constexpr int kCancelled = 2;

  // `rootPath` (a launcher path) is where browsing starts; empty for the user's home.
  CFolderDialog(QWidget* owner, QString title, std::string rootPath, unsigned flags);

  // Shows the picker modally: kChosen or kCancelled.
  int DoModal();
  // The chosen folder; empty when the choice has no path in the launcher's view.
  const std::string& GetFolderPath() const noexcept { return m_path; }

  // The folder the picker opens in, as a host path.
  QString StartFolder() const;
  const QString& Title() const noexcept { return m_title; }

 private:
  QWidget* m_owner;
  QString m_title;
  std::string m_rootPath;
  unsigned m_flags;   // kept for the caller; the picker always browses file-system folders
  std::string m_path;
};

}  // namespace veliro::ui
