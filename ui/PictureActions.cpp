/*
 * Joins the view's actions to what they do: zooming goes straight to the zoom area, saving and
 * copying read the image's raster, and replay and opening settings run callbacks handed in. Saving
 * flows from SavePicture, which settles a name and a kind by dialog or by the question callback,
 * to SavePictureAs, which completes the name, writes the file and reports a failure. A settings
 * command that cannot be made is reported by the same route. Callbacks set later take effect at
 * once, as they are looked up when an action fires.
 */
#include "ui/PictureActions.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <utility>

#include <unistd.h>

#include "picture/PictureFile.h"
#include "picture/PictureSettings.h"
#include "picture/RasterView.h"
#include "plot/PanelWords.h"
#include "ui/ErrorReport.h"
#include "ui/Image.h"
#include "ui/RunExplanation.h"
#include "ui/ZoomArea.h"

namespace kestrune {

TPictureActions::TPictureActions(QWidget& window, TActions actions, TZoomArea& zoomArea,
                                 const TImage& image, const TRunExplanation& run,
                                 std::function<void()> replay)
    : QObject(&window),
      window_(window),
      actions_(actions),
      image_(image),
      run_(run),
      replay_(std::move(replay)) {
  // Ctrl + = too, where plus needs Shift.
  actions_.zoomIn.setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  // The shortcuts work while a window that holds the action is active, which is what lets OfferIn
  // extend them to a second window. The allDigits action gets its context here, but the view
  // connects its toggling.
  for (QAction* action :
       {&actions_.zoomIn, &actions_.zoomOut, &actions_.actualPixels, &actions_.save, &actions_.copy,
        &actions_.openSettings, &actions_.copyCommand, &actions_.replay, &actions_.allDigits})
    action->setShortcutContext(Qt::WindowShortcut);
  connect(&actions_.zoomIn, &QAction::triggered, &zoomArea, &TZoomArea::ZoomIn);
  connect(&actions_.zoomOut, &QAction::triggered, &zoomArea, &TZoomArea::ZoomOut);
  connect(&actions_.actualPixels, &QAction::triggered, &zoomArea, &TZoomArea::ActualPixels);
  connect(&actions_.save, &QAction::triggered, this, &TPictureActions::SavePicture);
  connect(&actions_.copy, &QAction::triggered, this, &TPictureActions::CopyPicture);
  connect(&actions_.copyCommand, &QAction::triggered, this,
          &TPictureActions::CopySettingsAsCommand);
  // Until SetOpenSettings has supplied a callback, this action does nothing. The replay callback
  // below is called without such a test, so the constructor must be given one that is not empty.
  connect(&actions_.openSettings, &QAction::triggered, this, [this] {
    if (openSettings_) openSettings_();
  });
  connect(&actions_.replay, &QAction::triggered, this, [this] { replay_(); });
}

void TPictureActions::SetOpenSettings(std::function<void()> openSettings) {
  openSettings_ = std::move(openSettings);
}

// Adds the same action objects, not copies, so keys and enabled state stay in step between the
// windows. Failures are still reported over the view window.
void TPictureActions::OfferIn(QWidget& otherWindow) {
  otherWindow.addActions({&actions_.save, &actions_.copyCommand, &actions_.openSettings});
}

// A question set here replaces the file dialog, and an empty answer from it cancels the save.
void TPictureActions::SetFileNameQuestion(std::function<QString()> question) {
  fileNameQuestion_ = std::move(question);
}

// A report set here replaces the message box, both for failed saves and for a settings command
// that cannot be made.
void TPictureActions::SetSaveErrorReport(std::function<void(const QString&)> report) {
  saveErrorReport_ = std::move(report);
}

namespace {

// The stride is passed because QImage pads rows to four bytes: five 24-bit pixels use 15 bytes of
// a 16-byte row.
TRasterView RasterViewOf(const QImage& raster) {
  return TRasterView(raster.width(), raster.height(), raster.constBits(), raster.bytesPerLine());
}

QString Ending(TPictureFormat format) {
  return format == TPictureFormat::Ppm ? QStringLiteral("ppm") : QStringLiteral("png");
}

// Qt's own file dialog greys out Save for a name longer than its folder allows, and says nothing;
// a line under the dialog's fields says why, as the report of any other failed save would.
void SayWhyANameIsRefused(QFileDialog& dialog) {
  auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
  auto* nameBox = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  // Both are looked up inside Qt's own dialog; where either is not found, the dialog is left as it
  // is.
  if (!grid || !nameBox) return;
  auto* why = new QLabel(&dialog);
  why->setObjectName(QStringLiteral("RefusedNameReason"));
  why->setWordWrap(true);
  why->hide();
  grid->addWidget(why, grid->rowCount(), 0, 1, grid->columnCount());
  const auto check = [&dialog, nameBox, why] {
    const QString typed = nameBox->text();
    const QString name = QFileInfo(typed).fileName();
    const QString folder =
        QFileInfo(typed).isAbsolute() ? QFileInfo(typed).absolutePath() : dialog.directory().path();
    errno = 0;
    const long longest = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    // The limit counts bytes, so the encoded name is measured: 200 letters of two bytes each in
    // UTF-8 make 400 and exceed a limit of 255. pathconf gives -1 for an error and for no limit
    // alike, and neither counts as too long.
    const bool tooLong = longest > 0 && QFile::encodeName(name).size() > longest;
    why->setText(tooLong ? QCoreApplication::translate("TPictureActions", "cannot write '%1': %2")
                               .arg(name, QString::fromLocal8Bit(std::strerror(ENAMETOOLONG)))
                         : QString());
    why->setVisible(tooLong);
  };
  QObject::connect(nameBox, &QLineEdit::textChanged, why, check);
  // Entering another folder can change the limit while the name stays the same, so the check runs
  // again.
  QObject::connect(&dialog, &QFileDialog::directoryEntered, why, check);
}

// A picture saved without settings cannot be drawn again from its file, so a line under the
// dialog's fields says so before the user saves it.
void SayThatNoSettingsGoWithIt(QFileDialog& dialog, const TRunExplanation& run) {
  if (run.Entries()) return;
  auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
  if (!grid) return;
  auto* notice = new QLabel(&dialog);
  notice->setObjectName(QStringLiteral("NoSettingsNotice"));
  notice->setWordWrap(true);
  notice->setText(QString::fromUtf8(NoSettingsGoWithItLine(run.Mixed())));
  grid->addWidget(notice, grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

void TPictureActions::SavePicture() {
  QString fileName;
  TPictureFormat chosen = TPictureFormat::Png;
  if (fileNameQuestion_) {
    fileName = fileNameQuestion_();
  } else {
    QFileDialog dialog(&window_, tr("Save picture"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QString png = tr("PNG picture (*.png)");
    const QString ppm = tr("PPM picture (*.ppm)");
    dialog.setNameFilters({png, ppm});
    // A name typed without an ending gets the one of the kind of picture chosen.
    dialog.setDefaultSuffix(Ending(TPictureFormat::Png));
    // The default suffix has to follow the filter, or a bare name saved as PPM would be given the
    // PNG ending.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, ppm](const QString& filter) {
      dialog.setDefaultSuffix(Ending(filter == ppm ? TPictureFormat::Ppm : TPictureFormat::Png));
    });
    SayWhyANameIsRefused(dialog);
    SayThatNoSettingsGoWithIt(dialog, run_);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    fileName = dialog.selectedFiles().constFirst();
    if (dialog.selectedNameFilter() == ppm) chosen = TPictureFormat::Ppm;
  }
  if (!fileName.isEmpty()) SavePictureAs(fileName, chosen);
}

// A name that ends in a bare point takes the ending without a second one.
bool TPictureActions::SavePictureAs(const QString& fileName, TPictureFormat chosen) {
  QString name = fileName;
  // With Png chosen, "plot" and "plot." both become "plot.png". A name with an ending keeps it
  // even if it disagrees with the choice: "plot.ppm" stays, and the format below is taken from the
  // finished name.
  if (QFileInfo(name).suffix().isEmpty()) {
    if (!name.endsWith(QLatin1Char('.'))) name += QLatin1Char('.');
    name += Ending(chosen);
  }
  const std::string path = QFile::encodeName(name).toStdString();
  QString failure;
  try {
    // The ending is checked before the file object is made, so a name such as "plot.jpg" is
    // refused without reaching the file code.
    const std::optional<TPictureFormat> format = FormatOfFileName(path);
    if (!format) {
      failure = tr("cannot write '%1': its name ends in neither .png nor .ppm").arg(name);
    } else {
      TPictureFile file(path);
      file.Commit(RasterViewOf(image_.Raster()), *format, run_.Entries());
    }
  } catch (const TFileError& error) {
    failure = QString::fromLocal8Bit(error.what());
  } catch (const std::bad_alloc&) {
    failure = tr("cannot write '%1': not enough memory").arg(name);
  }
  // An empty text stands for success, so every failing path above must set one.
  if (failure.isEmpty()) return true;
  if (saveErrorReport_) {
    saveErrorReport_(failure);
  } else {
    ShowErrorReportOver(window_, failure);
  }
  return false;
}

void TPictureActions::CopyPicture() {
  // A deep copy gives the clipboard pixels of its own, apart from the raster that a run may go on
  // writing into.
  QGuiApplication::clipboard()->setImage(image_.Raster().copy());
}

void TPictureActions::CopySettingsAsCommand() {
  const TTextOrWhy command =
      run_.Session().Command(image_.Raster().width(), image_.Raster().height(), "kestrune.png");
  // A reason in Why means there is no command to offer: it is reported and the clipboard keeps
  // what it held.
  if (!command.Why.empty()) {
    const QString why = QString::fromStdString(command.Why);
    if (saveErrorReport_)
      saveErrorReport_(why);
    else
      ShowErrorReportOver(window_, why);
    return;
  }
  QGuiApplication::clipboard()->setText(QString::fromStdString(command.Text));
}

// Takes a position in screen coordinates and returns once the menu has closed. The menu does not
// own the actions added to it, so they outlive it.
void TPictureActions::ShowMenu(QPoint at) {
  QMenu menu(&window_);
  menu.setObjectName(QStringLiteral("PictureMenu"));
  menu.addActions({&actions_.zoomIn, &actions_.zoomOut, &actions_.actualPixels});
  menu.addSeparator();
  menu.addActions({&actions_.save, &actions_.copy});
  menu.addSeparator();
  menu.addActions({&actions_.openSettings, &actions_.copyCommand});
  menu.addSeparator();
  menu.addAction(&actions_.replay);
  menu.addAction(&actions_.allDigits);
  menu.exec(at);
}

}  // namespace kestrune
