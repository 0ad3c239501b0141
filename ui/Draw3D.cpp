#include "ui/Draw3D.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <optional>

#include "ui/Image.h"
#include "ui/PictureActions.h"
#include "ui/PixelReadout.h"
#include "ui/ReplayWindow.h"
#include "ui/RunExplanation.h"
#include "ui/ZoomArea.h"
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

  zoomArea_ = new TZoomArea(*ui_->ScrollBox, *ui_->Panel, *ui_->Image);
  // The readout floats over a corner of the client area, which keeps its size.
  explanation_ = std::make_unique<TRunExplanation>(state_, *this);
  readout_ = new TPixelReadout(*ui_->Readout, *ui_->ScrollBox, *ui_->Image, *this, *explanation_);
  connect(zoomArea_, &TZoomArea::MouseOverPicture, readout_, &TPixelReadout::Show);
  connect(zoomArea_, &TZoomArea::MouseLeftPicture, readout_, &TPixelReadout::Hide);
  actions_ =
      new TPictureActions(*this,
                          {*ui_->ZoomInAction, *ui_->ZoomOutAction, *ui_->ActualPixelsAction,
                           *ui_->SaveAction, *ui_->CopyAction, *ui_->OpenSettingsAction,
                           *ui_->CopyCommandAction, *ui_->ReplayAction, *ui_->AllDigitsAction},
                          *zoomArea_, *ui_->Image, *explanation_, [this] { Replay().Open(); });
  connect(ui_->AllDigitsAction, &QAction::toggled, explanation_.get(),
          &TRunExplanation::SetAllDigits);
  connect(explanation_.get(), &TRunExplanation::DigitsChanged, this, [this](bool allDigits) {
    ui_->AllDigitsAction->setChecked(allDigits);
    RefreshReadout();
  });
}

TDraw3D::~TDraw3D() = default;

TReplayWindow& TDraw3D::Replay() {
  if (replay_ == nullptr) {
    replay_ = new TReplayWindow(*this, *ui_->Image, *zoomArea_, *explanation_);
    connect(replay_, &TReplayWindow::PictureShown, this, &TDraw3D::RefreshReadout);
    connect(zoomArea_, &TZoomArea::MouseOverPicture, replay_,
            [replay = replay_](QPointF imagePoint) { replay->Hover(imagePoint); });
    connect(zoomArea_, &TZoomArea::MouseLeftPicture, replay_,
            [replay = replay_] { replay->Hover(std::nullopt); });
    connect(zoomArea_, &TZoomArea::PictureClicked, replay_, &TReplayWindow::ChoosePixel);
  }
  return *replay_;
}

TImage& TDraw3D::Image() { return *ui_->Image; }

QWidget& TDraw3D::Panel() { return *ui_->Panel; }

QSize TDraw3D::ClientSize() const { return zoomArea_->ClientSize(); }

int TDraw3D::ClientWidth() const { return ClientSize().width(); }

int TDraw3D::ClientHeight() const { return ClientSize().height(); }

QSize TDraw3D::ImageControlSize() const {
  return zoomArea_->ImageSize().value_or(ui_->Image->size());
}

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
  zoomArea_->SetPanelSize(QSize(width, height));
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
  zoomArea_->SetImageSize(QSize(width, height));
}

void TDraw3D::ShowImage() { ui_->Image->show(); }

void TDraw3D::ShowView() { show(); }

// A repaint, not an update: the pixels of the curve just drawn reach the screen before the run
// goes on, which a deferred update would not promise while the run holds the event loop. Only the
// pixels written since the last repaint are painted again.
void TDraw3D::RepaintView() {
  ui_->Image->RepaintWritten();
  // The pixel under a mouse that stands still may have been drawn over.
  RefreshReadout();
}

void TDraw3D::RefreshReadout() {
  if (readout_->IsShown()) {
    if (const std::optional<QPointF> mouse = zoomArea_->Mouse()) readout_->Show(*mouse);
  }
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

void TDraw3D::contextMenuEvent(QContextMenuEvent* event) { actions_->ShowMenu(event->globalPos()); }

// The menu key and Shift+F10 open the context menu at the mouse when it is over the picture, else
// at the top left corner of the client area.
void TDraw3D::keyPressEvent(QKeyEvent* event) {
  const bool menuKey = event->key() == Qt::Key_Menu ||
                       (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
  if (!menuKey) {
    QWidget::keyPressEvent(event);
    return;
  }
  actions_->ShowMenu(zoomArea_->MenuPlace());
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
