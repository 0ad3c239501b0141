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
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "picture/PictureFile.h"
#include "picture/PictureWriter.h"
#include "picture/RasterView.h"
#include "ui/Image.h"
#include "ui_Draw3D.h"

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
  ui_->Panel->resize(Zoomed(*panelSize_));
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
  ui_->Image->resize(Zoomed(*imageSize_));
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
  if (readout_->isVisible()) ShowReadout(ui_->Image->mapFromGlobal(QCursor::pos()));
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

QSize TDraw3D::Zoomed(QSize size) const {
  if (Zoom() == 1) return size;
  const double scale = ui_->Image->Scale();
  return QSize(static_cast<int>(std::ceil(size.width() * scale)),
               static_cast<int>(std::ceil(size.height() * scale)));
}

void TDraw3D::PlaceZoomed() {
  if (panelSize_) ui_->Panel->resize(Zoomed(*panelSize_));
  if (imageSize_) ui_->Image->resize(Zoomed(*imageSize_));
}

// The raster point under the anchor stays under it: the anchor's place in the raster, in raster
// pixels with fractions, is found at the old zoom and put back under the anchor at the new one.
// Its pixel is the same at both, as the point lies strictly inside the pixel.
void TDraw3D::ZoomTo(int zoom, QPoint anchor) {
  zoom = std::clamp(zoom, 1, LargestZoom);
  if (zoom == Zoom() || !panelSize_ || !imageSize_) return;
  QWidget* viewport = ui_->ScrollBox->viewport();
  const QPointF inImage = QPointF(ui_->Image->mapFrom(viewport, anchor)) + QPointF(0.5, 0.5);
  const QPointF inRaster = inImage / ui_->Image->Scale();
  ui_->Image->SetZoom(zoom);
  PlaceZoomed();
  // The scroll area shows or hides its scroll bars in a queued call; made now, the client area
  // and the scroll ranges are right before this returns.
  QCoreApplication::sendPostedEvents(ui_->ScrollBox, QEvent::MetaCall);
  const double scale = ui_->Image->Scale();
  const QPoint imageAt = ui_->Image->mapTo(ui_->Panel, QPoint(0, 0));
  const QPoint target(static_cast<int>(std::floor(inRaster.x() * scale)),
                      static_cast<int>(std::floor(inRaster.y() * scale)));
  ui_->ScrollBox->horizontalScrollBar()->setValue(imageAt.x() + target.x() - anchor.x());
  ui_->ScrollBox->verticalScrollBar()->setValue(imageAt.y() + target.y() - anchor.y());
  const QPoint mouse = ui_->Image->mapFromGlobal(QCursor::pos());
  if (readout_->isVisible()) ShowReadout(mouse);
}

// From the keyboard the mouse is the anchor when it is over the picture, else the middle of the
// client area.
QPoint TDraw3D::ZoomAnchor() const {
  QWidget* viewport = ui_->ScrollBox->viewport();
  const QPoint mouse = viewport->mapFromGlobal(QCursor::pos());
  if (viewport->rect().contains(mouse) && ui_->Image->underMouse()) return mouse;
  return viewport->rect().center();
}

// Steps go by whole screen pixels; on a screen of two device pixels to one, 2 is what actual pixels
// already show, and the first step in goes to 3.
void TDraw3D::ZoomIn() {
  int zoom = Zoom() + 1;
  while (zoom < LargestZoom && zoom <= devicePixelRatioF()) ++zoom;
  ZoomTo(zoom, ZoomAnchor());
}

void TDraw3D::ZoomOut() {
  int zoom = Zoom() - 1;
  if (zoom <= devicePixelRatioF()) zoom = 1;
  ZoomTo(zoom, ZoomAnchor());
}

void TDraw3D::ActualPixels() { ZoomTo(1, ZoomAnchor()); }

bool TDraw3D::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui_->ScrollBox->viewport() && event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (!wheel->modifiers().testFlag(Qt::ControlModifier)) return false;
    wheelAngle_ += wheel->angleDelta().y();
    const int notches = wheelAngle_ / QWheelEvent::DefaultDeltasPerStep;
    wheelAngle_ -= notches * QWheelEvent::DefaultDeltasPerStep;
    if (notches != 0) {
      int zoom = Zoom();
      for (int i = 0; i < std::abs(notches); ++i) {
        if (notches > 0) {
          ++zoom;
          while (zoom < LargestZoom && zoom <= devicePixelRatioF()) ++zoom;
        } else {
          --zoom;
          if (zoom <= devicePixelRatioF()) zoom = 1;
        }
      }
      ZoomTo(zoom, wheel->position().toPoint());
    }
    return true;
  }
  if (watched == ui_->Image) {
    if (event->type() == QEvent::MouseMove)
      ShowReadout(static_cast<QMouseEvent*>(event)->position().toPoint());
    else if (event->type() == QEvent::Leave)
      HideReadout();
  }
  return QWidget::eventFilter(watched, event);
}

namespace {

// Numbers in the readout: six significant digits with a point, whatever the locale.
QString Number(double value) { return QString::number(value, 'g', 6); }

}  // namespace

// A pixel's centre, column + 0.5 and row + 0.5, goes back through the window mapping of the last
// run: u = (column + 0.5 - OffsetX) / ScaleX and v = (OffsetY - (row + 0.5)) / ScaleY, the inverse
// of ScreenX and ScreenY before their rounding.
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
    const double u = (pixel.x() + 0.5 - state_.OffsetX) / state_.ScaleX;
    const double v = (state_.OffsetY - (pixel.y() + 0.5)) / state_.ScaleY;
    text += tr("   x = %1, y = %2").arg(Number(u), Number(v));
  }
  return text;
}

QString TDraw3D::Readout() const { return readout_->isVisible() ? readout_->text() : QString(); }

// The readout sits in the bottom left corner of the client area, or in the top left one while the
// mouse is in the lower half, so that it never hides the pixel it describes.
void TDraw3D::ShowReadout(QPoint imagePoint) {
  const QString text = ReadoutText(ui_->Image->PixelAt(imagePoint));
  if (text.isEmpty() || !ui_->Image->rect().contains(imagePoint)) {
    HideReadout();
    return;
  }
  readout_->setText(text);
  readout_->adjustSize();
  QWidget* viewport = ui_->ScrollBox->viewport();
  const QRect client(viewport->mapTo(this, QPoint(0, 0)), viewport->size());
  const QPoint mouse = ui_->Image->mapTo(this, imagePoint);
  const bool lowerHalf = mouse.y() >= client.center().y();
  readout_->move(client.left(),
                 lowerHalf ? client.top() : client.bottom() + 1 - readout_->height());
  readout_->raise();
  readout_->show();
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

void TDraw3D::SavePicture() {
  QString fileName;
  if (fileNameQuestion_) {
    fileName = fileNameQuestion_();
  } else {
    QFileDialog dialog(this, tr("Save picture"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({tr("PNG picture (*.png)"), tr("PPM picture (*.ppm)")});
    dialog.setDefaultSuffix(QStringLiteral("png"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    fileName = dialog.selectedFiles().constFirst();
  }
  if (!fileName.isEmpty()) SavePictureAs(fileName);
}

bool TDraw3D::SavePictureAs(const QString& fileName) {
  QString name = fileName;
  if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".png");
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
