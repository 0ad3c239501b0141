#include "ui/SettingsOpener.h"

#include <QFileDialog>

namespace kestrune {

QString TSettingsOpener::AskForFile(QWidget& parent) const {
  if (fileQuestion_) return fileQuestion_();
  QFileDialog dialog(&parent, tr("Open settings"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({tr("Kestrune picture (*.png *.ppm *.PNG *.PPM)"), tr("Any file (*)")});
  // The selection is checked too, since constFirst needs a list that isn't empty.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace kestrune
