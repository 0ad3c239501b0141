#include "ui/SettingsOpener.h"

#include <QFile>
#include <QFileDialog>
#include <QStringList>
#include <exception>
#include <string>

#include "engine/Extended.h"
#include "picture/PictureSettings.h"
#include "text/FixedPointText.h"
#include "text/NumberReader.h"

namespace kestrune {

QString TSettingsOpener::AskForFile(QWidget& parent) const {
  if (fileQuestion_) return fileQuestion_();
  QFileDialog dialog(&parent, tr("Open settings"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({tr("Kestrune picture (*.png *.ppm *.PNG *.PPM)"), tr("Any file (*)")});
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

std::optional<TPictureSettings> TSettingsOpener::Read(const QString& fileName, QString& why) {
  try {
    return ReadPictureSettings(QFile::encodeName(fileName).toStdString());
  } catch (const TSettingsError& error) {
    why = tr("cannot open the settings of %1.").arg(QString::fromUtf8(error.what()));
    return std::nullopt;
  }
}

QString TSettingsOpener::Notice(const TPictureSettings& settings, QSize raster,
                                const TY2Rule& y2Rule) {
  QStringList notes;
  if (settings.Width != raster.width() || settings.Height != raster.height())
    notes << tr("The picture is %1 × %2 pixels; Start draws %3 × %4 in the view.")
                 .arg(settings.Width)
                 .arg(settings.Height)
                 .arg(raster.width())
                 .arg(raster.height());
  const TRunEntries& entries = settings.Entries;
  const QString pictureY2 = QString::fromStdString(EntryText(entries.Y2));
  try {
    const double y2 = y2Rule(StoreReal(entries.X1), StoreReal(entries.X2), StoreReal(entries.Y1));
    const std::string text = FixedPointText(y2);
    if (ReadNumber(text).Value != entries.Y2)
      notes << tr("Its upper y limit is %1; leaving x from, x to or y from sets it to %2 for the "
                  "view's shape.")
                   .arg(pictureY2, QString::fromStdString(text));
  } catch (const std::exception& fault) {
    notes << tr("Its upper y limit is %1; leaving x from, x to or y from works it out for the "
                "view's shape and stops at a fault: %2.")
                 .arg(pictureY2, QString::fromUtf8(fault.what()));
  }
  return notes.join(QLatin1Char(' '));
}

}  // namespace kestrune
