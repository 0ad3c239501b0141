#include "ui/Draw3D.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "picture/PictureFile.h"
#include "picture/PictureWriter.h"
#include "picture/RasterView.h"
#include "ui/Image.h"
#include "ui_Draw3D.h"

#include <unistd.h>

namespace kestrune {

TDraw3D::TDraw3D(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::Draw3D>()) {
  ui_->setupUi(this);
  // The description's position; Qt takes only the client size from it.
  move(311, 91);
  // Designer files give fonts in points. The control panel sets its pixel heights in style sheets,
  // but a style sheet here would stop the client area from showing the window's white.
  QFont windowFont = font();
  windowFont.setPixelSize(10);
  setFont(windowFont);

  zoomIn_ =
      AddAction(tr("Zoom in"),
                {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
                &TDraw3D::ZoomIn);
  zoomOut_ = AddAction(tr("Zoom out"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, &TDraw3D::ZoomOut);
  actualPixels_ =
      AddAction(tr("Actual pixels"), {QKeySequence(Qt::CTRL | Qt::Key_0)}, &TDraw3D::ActualPixels);
  save_ = AddAction(tr("Save picture\u2026"), {QKeySequence(Qt::CTRL | Qt::Key_S)},
                    &TDraw3D::SavePicture);
  copy_ =
      AddAction(tr("Copy picture"), {QKeySequence(Qt::CTRL | Qt::Key_C)}, &TDraw3D::CopyPicture);

  // The readout floats over a corner of the client area, which keeps its size.
  readout_ = new QLabel(this);
  readout_->setObjectName(QStringLiteral("Readout"));
  readout_->setAttribute(Qt::WA_TransparentForMouseEvents);
  readout_->setStyleSheet(
      QStringLiteral("QLabel { background: #ffffe1; color: black; border: 1px solid #767676; "
                     "padding: 1px 3px; }"));
  readout_->hide();

  ui_->Image->setMouseTracking(true);
  ui_->Image->installEventFilter(this);
  ui_->ScrollBox->viewport()->installEventFilter(this);
  ui_->ScrollBox->horizontalScrollBar()->installEventFilter(this);
  ui_->ScrollBox->verticalScrollBar()->installEventFilter(this);
}

TDraw3D::~TDraw3D() = default;

TImage& TDraw3D::Image() { return *ui_->Image; }

QWidget& TDraw3D::Panel() { return *ui_->Panel; }

QAction* TDraw3D::AddAction(const QString& text, const QList<QKeySequence>& shortcuts,
                            void (TDraw3D::*handler)()) {
  auto* action = new QAction(text, this);
  action->setShortcuts(shortcuts);
  action->setShortcutContext(Qt::WindowShortcut);
  connect(action, &QAction::triggered, this, handler);
  addAction(action);
  return action;
}

// Zoomed, the panel outgrows the client area and scroll bars take part of it; the program reads
// the client area as it is at actual pixels, where the scroll bars show only when the window is
// smaller than the panel. A bar across takes height, which may bring one down, which takes width,
// and so on: two passes settle it.
QSize TDraw3D::ClientSize() const {
  if (Zoom() == 1 || !panelSize_) return ui_->ScrollBox->viewport()->size();
  const QSize area = ui_->ScrollBox->contentsRect().size();
  const int barWidth = ui_->ScrollBox->verticalScrollBar()->sizeHint().width();
  const int barHeight = ui_->ScrollBox->horizontalScrollBar()->sizeHint().height();
  bool across = false, down = false;
  for (int pass = 0; pass < 2; ++pass) {
    across = panelSize_->width() > area.width() - (down ? barWidth : 0);
    down = panelSize_->height() > area.height() - (across ? barHeight : 0);
  }
  return QSize(std::max(area.width() - (down ? barWidth : 0), 0),
               std::max(area.height() - (across ? barHeight : 0), 0));
}

int TDraw3D::ClientWidth() const { return ClientSize().width(); }

int TDraw3D::ClientHeight() const { return ClientSize().height(); }

QSize TDraw3D::ImageControlSize() const { return imageSize_.value_or(ui_->Image->size()); }

int TDraw3D::Width() const {
  return std::min(ImageControlSize().width(), ui_->Image->Raster().width());
}

int TDraw3D::Height() const {
  return std::min(ImageControlSize().height(), ui_->Image->Raster().height());
}

std::uint8_t* TDraw3D::ScanLine(int y) { return ui_->Image->ScanLine(y); }

void TDraw3D::Written(TScreenPoint first, TScreenPoint last) {
  ui_->Image->Written(QRect(QPoint(first.x, first.y), QPoint(last.x, last.y)));
}

void TDraw3D::SetPanelSize(int width, int height) {
  ui_->ScrollBox->setWidgetResizable(false);
  panelSize_ = QSize(std::max(width, 0), std::max(height, 0));
  ui_->Panel->resize(ui_->Image->SizeFor(*panelSize_));
}

void TDraw3D::ReleaseImageAlignment() { ui_->PanelLayout->removeWidget(ui_->Image); }

void TDraw3D::NewRaster() { ui_->Image->SetRaster(QImage()); }

void TDraw3D::SetRasterSize(int width, int height) {
  if (width <= 0 || height <= 0) {
    ui_->Image->SetRaster(QImage());
    return;
  }
  // A raster too large to allocate stays null, and the image then reports no pixels at all.
  QImage raster(width, height, QImage::Format_BGR888);
  if (!raster.isNull()) raster.fill(Qt::black);
  ui_->Image->SetRaster(std::move(raster));
}

void TDraw3D::SetImageControlSize(int width, int height) {
  imageSize_ = QSize(std::max(width, 0), std::max(height, 0));
  ui_->Image->resize(ui_->Image->SizeFor(*imageSize_));
}

void TDraw3D::ShowImage() { ui_->Image->show(); }

void TDraw3D::ShowView() {
  windowSet_ = false;
  show();
}

void TDraw3D::WindowSet() { windowSet_ = true; }

// A repaint, not an update: the pixels of the curve just drawn reach the screen before the run
// goes on, which a deferred update would not promise while the run holds the event loop. Only the
// pixels written since the last repaint are painted again.
void TDraw3D::RepaintView() {
  ui_->Image->RepaintWritten();
  // The pixel under a mouse that stands still may have been drawn over.
  if (readout_->isVisible() && mouse_) ShowReadout(ui_->Image->mapFromGlobal(*mouse_));
}

void TDraw3D::ProcessEvents() { QCoreApplication::processEvents(); }

// A family that never ends goes on drawing, with events handled after every curve, until the user
// clicks Exit or closes this window. Closing it ends the family, as the run could otherwise end
// only by Exit, which a hidden control panel no longer offers.
TStalledFamilyAction TDraw3D::FamilyStalled(TFamily) {
  return closeRequested_ ? TStalledFamilyAction::EndFamily : TStalledFamilyAction::KeepDrawing;
}

// Closing the main window asks the application to end. The window stays up: a run in progress goes
// on drawing into it, and the event loop ends once the run has returned to it.
void TDraw3D::closeEvent(QCloseEvent* event) {
  event->ignore();
  closeRequested_ = true;
  QCoreApplication::exit(0);
}

int TDraw3D::Zoom() const { return ui_->Image->Zoom(); }

void TDraw3D::PlaceZoomed() {
  if (panelSize_) ui_->Panel->resize(ui_->Image->SizeFor(*panelSize_));
  if (imageSize_) ui_->Image->resize(ui_->Image->SizeFor(*imageSize_));
}

// The raster pixel under the anchor stays under it. Its place in the raster, in raster pixels
// with fractions, is found at the old zoom and put back under the anchor at the new one; where
// the first whole screen pixel of the picture moves with the scrolling, a step of the scroll bars
// puts the pixel back under the anchor.
void TDraw3D::ZoomTo(int zoom, QPointF anchor) {
  zoom = std::clamp(zoom, 1, LargestZoom);
  if (zoom == Zoom() || !panelSize_ || !imageSize_) return;
  QWidget* viewport = ui_->ScrollBox->viewport();
  TImage& image = *ui_->Image;
  const auto imagePoint = [&] { return anchor + QPointF(image.mapFrom(viewport, QPoint(0, 0))); };
  const QPoint pixel = image.PixelAt(imagePoint());
  const QPointF inRaster = (imagePoint() + QPointF(0.5, 0.5) / devicePixelRatioF()) / image.Scale();
  image.SetZoom(zoom);
  PlaceZoomed();
  // The scroll area shows or hides its scroll bars in a queued call; made now, the client area
  // and the scroll ranges are right before this returns.
  QCoreApplication::sendPostedEvents(ui_->ScrollBox, QEvent::MetaCall);
  const double scale = image.Scale();
  const QPoint imageAt = image.mapTo(ui_->Panel, QPoint(0, 0));
  QScrollBar* across = ui_->ScrollBox->horizontalScrollBar();
  QScrollBar* down = ui_->ScrollBox->verticalScrollBar();
  across->setValue(imageAt.x() + static_cast<int>(std::floor(inRaster.x() * scale - anchor.x())));
  down->setValue(imageAt.y() + static_cast<int>(std::floor(inRaster.y() * scale - anchor.y())));
  for (int step = 0; step < 4; ++step) {
    const QPoint shown = image.PixelAt(imagePoint());
    if (shown == pixel) break;
    across->setValue(across->value() + (shown.x() < pixel.x()) - (shown.x() > pixel.x()));
    down->setValue(down->value() + (shown.y() < pixel.y()) - (shown.y() > pixel.y()));
  }
  if (readout_->isVisible() && mouse_) ShowReadout(image.mapFromGlobal(*mouse_));
}

// From the keyboard the mouse is the anchor when it is over the picture, else the middle of the
// client area.
QPointF TDraw3D::ZoomAnchor() const {
  QWidget* viewport = ui_->ScrollBox->viewport();
  if (mouse_ && ui_->Image->underMouse()) {
    const QPointF mouse = viewport->mapFromGlobal(*mouse_);
    if (QRectF(viewport->rect()).contains(mouse)) return mouse;
  }
  return viewport->rect().center();
}

// Steps go by whole screen pixels; on a screen of two device pixels to one, 2 is what actual pixels
// already show, and the first step in goes to 3.
int TDraw3D::ZoomedBy(int steps) const {
  int zoom = Zoom();
  for (int i = 0; i < std::abs(steps); ++i) {
    if (steps > 0) {
      ++zoom;
      while (zoom < LargestZoom && zoom <= devicePixelRatioF()) ++zoom;
    } else {
      --zoom;
      if (zoom <= devicePixelRatioF()) zoom = 1;
    }
  }
  return std::clamp(zoom, 1, LargestZoom);
}

void TDraw3D::ZoomIn() { ZoomTo(ZoomedBy(1), ZoomAnchor()); }

void TDraw3D::ZoomOut() { ZoomTo(ZoomedBy(-1), ZoomAnchor()); }

void TDraw3D::ActualPixels() { ZoomTo(1, ZoomAnchor()); }

// Ctrl + wheel zooms over the picture about the mouse, and over a scroll bar, which would
// otherwise turn it into a page step, about the middle of the client area.
bool TDraw3D::eventFilter(QObject* watched, QEvent* event) {
  QWidget* viewport = ui_->ScrollBox->viewport();
  const bool overBar = watched == ui_->ScrollBox->horizontalScrollBar() ||
                       watched == ui_->ScrollBox->verticalScrollBar();
  if ((watched == viewport || overBar) && event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (!wheel->modifiers().testFlag(Qt::ControlModifier)) return false;
    wheelAngle_ += wheel->angleDelta().y();
    const int notches = wheelAngle_ / QWheelEvent::DefaultDeltasPerStep;
    wheelAngle_ -= notches * QWheelEvent::DefaultDeltasPerStep;
    if (notches != 0)
      ZoomTo(ZoomedBy(notches), overBar ? QPointF(viewport->rect().center()) : wheel->position());
    return true;
  }
  if (watched == ui_->Image) {
    if (event->type() == QEvent::MouseMove) {
      const auto* move = static_cast<QMouseEvent*>(event);
      mouse_ = move->globalPosition();
      ShowReadout(move->position());
    } else if (event->type() == QEvent::Leave) {
      mouse_.reset();
      HideReadout();
    }
  }
  return QWidget::eventFilter(watched, event);
}

namespace {

// A number of the plane in the readout, with a point whatever the locale, and with as many
// decimals as it takes for a tenth of `step`, the width of a pixel in the plane: then the points
// of two neighbouring pixels never read the same. Where the number is too large for that to
// matter, or the width is not a width, every digit a double has.
QString PlaneNumber(double value, double step) {
  const double decimals = std::ceil(-std::log10(step) - 1e-9) + 1;
  if (!std::isfinite(decimals) || decimals > 17 || std::abs(value) >= 1e15)
    return QString::number(value, 'g', 17);
  return QString::number(value, 'f', std::max(0, static_cast<int>(decimals)));
}

// The plane points that land on pixel `pixel` along one axis, where the pixel is
// round(sign * scale * w + offset): sign 1 for ScreenX (w = u), -1 for ScreenY (w = v). The
// pixel stands for the point that maps to it exactly, and takes every point within half a pixel
// of it; a point half a pixel off goes to the even one of the two pixels it lies between, so an
// even pixel has both ends of its range and an odd one neither.
QString PlaneRange(const QString& name, int pixel, double scale, double offset, int sign) {
  const double centre = sign * (pixel - offset) / scale;
  const double first = sign * (pixel - 0.5 - offset) / scale;
  const double last = sign * (pixel + 0.5 - offset) / scale;
  const double low = std::min(first, last), high = std::max(first, last);
  const double step = 1 / std::abs(scale);
  const bool even = pixel % 2 == 0;
  return QStringLiteral("%1 = %2 in %3%4, %5%6")
      .arg(name, PlaneNumber(centre, step), even ? QStringLiteral("[") : QStringLiteral("("),
           PlaneNumber(low, step), PlaneNumber(high, step),
           even ? QStringLiteral("]") : QStringLiteral(")"));
}

}  // namespace

// The plane point goes back through the window mapping of the last run: pixel c, r stands for
// u = (c - OffsetX) / ScaleX and v = (OffsetY - r) / ScaleY, the points ScreenX and ScreenY map
// to c and r exactly.
QString TDraw3D::ReadoutText(QPoint pixel) const {
  const QImage& raster = ui_->Image->Raster();
  if (pixel.x() < 0 || pixel.y() < 0 || pixel.x() >= Width() || pixel.y() >= Height()) return {};
  const uchar* bytes = raster.constScanLine(pixel.y()) + 3 * pixel.x();
  QString text = tr("column %1, row %2   red %3, green %4, blue %5")
                     .arg(pixel.x())
                     .arg(pixel.y())
                     .arg(bytes[2])
                     .arg(bytes[1])
                     .arg(bytes[0]);
  if (windowSet_) {
    text += QLatin1Char('\n') +
            PlaneRange(QStringLiteral("x"), pixel.x(), state_.ScaleX, state_.OffsetX, 1) +
            QStringLiteral("   ") +
            PlaneRange(QStringLiteral("y"), pixel.y(), state_.ScaleY, state_.OffsetY, -1);
  }
  return text;
}

QString TDraw3D::Readout() const { return readout_->isVisible() ? readout_->text() : QString(); }

// The readout takes a corner of the client area away from the pixel it describes: the bottom
// ones while the mouse is in the upper half, else the top ones. Where neither corner of a side
// keeps clear of the pixel, as in a short window, it tries the others, then its first line alone;
// where nothing keeps clear, it is not shown.
void TDraw3D::ShowReadout(QPointF imagePoint) {
  TImage& image = *ui_->Image;
  const QPoint pixel = image.PixelAt(imagePoint);
  const QString text = ReadoutText(pixel);
  if (text.isEmpty() || !QRectF(image.rect()).contains(imagePoint)) {
    HideReadout();
    return;
  }
  QWidget* viewport = ui_->ScrollBox->viewport();
  const QRect client(viewport->mapTo(this, QPoint(0, 0)), viewport->size());
  const QRect area = image.AreaOf(QRect(pixel, QSize(1, 1)));
  const QRect shown(image.mapTo(this, area.topLeft()), area.size());
  const bool upperHalf = shown.center().y() < client.center().y();
  for (const QString& candidate : {text, text.section(QLatin1Char('\n'), 0, 0)}) {
    readout_->setText(candidate);
    readout_->adjustSize();
    const QSize size = readout_->size();
    const QPoint bottomLeft(client.left(), client.bottom() + 1 - size.height());
    const QPoint topLeft = client.topLeft();
    const QPoint right(client.right() + 1 - size.width(), 0);
    const QList<QPoint> corners =
        upperHalf ? QList<QPoint>{bottomLeft, bottomLeft + right, topLeft, topLeft + right}
                  : QList<QPoint>{topLeft, topLeft + right, bottomLeft, bottomLeft + right};
    for (const QPoint corner : corners) {
      const QRect place(corner, size);
      if (place.intersects(shown) || !client.contains(place)) continue;
      readout_->move(corner);
      readout_->raise();
      readout_->show();
      return;
    }
  }
  HideReadout();
}

void TDraw3D::HideReadout() { readout_->hide(); }

TRasterView TDraw3D::RasterView() const {
  const QImage& raster = ui_->Image->Raster();
  return TRasterView(raster.width(), raster.height(), raster.constBits(), raster.bytesPerLine());
}

void TDraw3D::SetFileNameQuestion(std::function<QString()> question) {
  fileNameQuestion_ = std::move(question);
}

void TDraw3D::SetSaveErrorReport(std::function<void(const QString&)> report) {
  saveErrorReport_ = std::move(report);
}

namespace {

QString Ending(TPictureFormat format) {
  return format == TPictureFormat::Ppm ? QStringLiteral("ppm") : QStringLiteral("png");
}

// Qt's own file dialog greys out Save for a name longer than its folder allows, and says nothing;
// a line under the dialog's fields says why, as the report of any other failed save would.
void SayWhyANameIsRefused(QFileDialog& dialog) {
  auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
  auto* nameBox = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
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
    const bool tooLong = longest > 0 && QFile::encodeName(name).size() > longest;
    why->setText(tooLong ? QCoreApplication::translate("TDraw3D", "cannot write '%1': %2")
                               .arg(name, QString::fromLocal8Bit(std::strerror(ENAMETOOLONG)))
                         : QString());
    why->setVisible(tooLong);
  };
  QObject::connect(nameBox, &QLineEdit::textChanged, why, check);
  QObject::connect(&dialog, &QFileDialog::directoryEntered, why, check);
}

}  // namespace

void TDraw3D::SavePicture() {
  QString fileName;
  TPictureFormat chosen = TPictureFormat::Png;
  if (fileNameQuestion_) {
    fileName = fileNameQuestion_();
  } else {
    QFileDialog dialog(this, tr("Save picture"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QString png = tr("PNG picture (*.png)");
    const QString ppm = tr("PPM picture (*.ppm)");
    dialog.setNameFilters({png, ppm});
    // A name typed without an ending gets the one of the kind of picture chosen.
    dialog.setDefaultSuffix(Ending(TPictureFormat::Png));
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, ppm](const QString& filter) {
      dialog.setDefaultSuffix(Ending(filter == ppm ? TPictureFormat::Ppm : TPictureFormat::Png));
    });
    SayWhyANameIsRefused(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    fileName = dialog.selectedFiles().constFirst();
    if (dialog.selectedNameFilter() == ppm) chosen = TPictureFormat::Ppm;
  }
  if (!fileName.isEmpty()) SavePictureAs(fileName, chosen);
}

// A name that ends in a bare point takes the ending without a second one.
bool TDraw3D::SavePictureAs(const QString& fileName, TPictureFormat chosen) {
  QString name = fileName;
  if (QFileInfo(name).suffix().isEmpty()) {
    if (!name.endsWith(QLatin1Char('.'))) name += QLatin1Char('.');
    name += Ending(chosen);
  }
  const std::string path = QFile::encodeName(name).toStdString();
  QString failure;
  try {
    const std::optional<TPictureFormat> format = FormatOfFileName(path);
    if (!format) {
      failure = tr("cannot write '%1': its name ends in neither .png nor .ppm").arg(name);
    } else {
      TPictureFile file(path);
      file.Commit(RasterView(), *format);
    }
  } catch (const TFileError& error) {
    failure = QString::fromLocal8Bit(error.what());
  } catch (const std::bad_alloc&) {
    failure = tr("cannot write '%1': not enough memory").arg(name);
  }
  if (failure.isEmpty()) return true;
  if (saveErrorReport_) {
    saveErrorReport_(failure);
  } else {
    QMessageBox::critical(this, windowTitle(), failure);
  }
  return false;
}

// At actual pixels, whatever the zoom.
void TDraw3D::CopyPicture() { QGuiApplication::clipboard()->setImage(ui_->Image->Raster().copy()); }

void TDraw3D::contextMenuEvent(QContextMenuEvent* event) { ShowContextMenu(event->globalPos()); }

// The menu key and Shift+F10 open the context menu at the mouse when it is over the picture, else
// at the top left corner of the client area.
void TDraw3D::keyPressEvent(QKeyEvent* event) {
  const bool menuKey = event->key() == Qt::Key_Menu ||
                       (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
  if (!menuKey) {
    QWidget::keyPressEvent(event);
    return;
  }
  QWidget* viewport = ui_->ScrollBox->viewport();
  const QPoint mouse = viewport->mapFromGlobal(QCursor::pos());
  const bool overPicture = viewport->rect().contains(mouse) && ui_->Image->underMouse();
  ShowContextMenu(viewport->mapToGlobal(overPicture ? mouse : QPoint(0, 0)));
}

void TDraw3D::ShowContextMenu(QPoint at) {
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("PictureMenu"));
  menu.addActions({zoomIn_, zoomOut_, actualPixels_});
  menu.addSeparator();
  menu.addActions({save_, copy_});
  menu.exec(at);
}

void TDraw3D::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  const bool wasMinimized =
      static_cast<QWindowStateChangeEvent*>(event)->oldState().testFlag(Qt::WindowMinimized);
  if (isMinimized() && !wasMinimized) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window == this || window->windowType() != Qt::Window) continue;
      if (!window->isVisible() || window->isMinimized()) continue;
      minimizedWithMe_.append(window);
      window->setWindowState(window->windowState() | Qt::WindowMinimized);
    }
  } else if (!isMinimized() && wasMinimized) {
    for (const QPointer<QWidget>& window : minimizedWithMe_) {
      if (window && window->isVisible())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    }
    minimizedWithMe_.clear();
  }
}

}  // namespace kestrune
