/*
 * Asks for a picture file, reads the settings it carries and words what the view would draw
 * otherwise. The steps share no result of their own: the caller carries the file name and the
 * settings from one to the next.
 */
#include "ui/SettingsOpener.h"

#include <QFile>
#include <QFileDialog>
#include <string>

#include "picture/PictureSettings.h"
#include "picture/SettingsWords.h"

namespace kestrune {

QString TSettingsOpener::AskForFile(QWidget& parent) const {
  // A question that has been set replaces the dialog whole, so its answer is returned without the
  // dialog's existing-file mode or name filters.
  if (fileQuestion_) return fileQuestion_();
  QFileDialog dialog(&parent, tr("Open settings"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({tr("Kestrune picture (*.png *.ppm *.PNG *.PPM)"), tr("Any file (*)")});
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

std::optional<TPictureSettings> TSettingsOpener::Read(const QString& fileName, QString& why) {
  // Only TSettingsError becomes a line in `why`; another exception passes on to the caller, and
  // success leaves `why` as it was.
  try {
    return ReadPictureSettings(QFile::encodeName(fileName).toStdString());
  } catch (const TSettingsError& error) {
    why = QString::fromStdString(CannotOpenSettingsLine(error.what()));
    return std::nullopt;
  }
}

QString TSettingsOpener::Notice(const TPictureSettings& settings, QSize raster,
                                const TY2Rule& y2Rule) {
  return QString::fromStdString(SettingsNotice(settings, raster.width(), raster.height(), y2Rule));
}

}  // namespace kestrune
