#include "ui/folder_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <utility>

#include "platform/paths.h"

namespace veliro::ui {

CFolderDialog::CFolderDialog(QWidget* owner, QString title, std::string rootPath, unsigned flags)
    : m_owner(owner), m_title(std::move(title)), m_rootPath(std::move(rootPath)), m_flags(flags) {}

QString CFolderDialog::StartFolder() const {
  if (!m_rootPath.empty()) {
    if (const auto host = host::ToHostPath(m_rootPath)) return QString::fromStdString(host->string());
  }
  return QDir::homePath();
}

int CFolderDialog::DoModal() {
  // Qt's own dialog: it shows the title and the selected path on every desktop, and no desktop
  // service needs to be running for it.
  QFileDialog dialog(m_owner, m_title, StartFolder());
  dialog.setObjectName(QStringLiteral("folderPicker"));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  if (dialog.exec() != QDialog::Accepted) return kCancelled;
  const QStringList chosen = dialog.selectedFiles();
  m_path = chosen.isEmpty() ? std::string() : host::ToWindowsPath(chosen.front().toStdString());
  return kChosen;
}

}  // namespace veliro::ui
