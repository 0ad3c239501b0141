#include "ui/ZoomArea.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "ui/Image.h"

namespace kestrune {

TZoomArea::TZoomArea(QScrollArea& scrollBox, QWidget& panel, TImage& image)
    : QObject(&scrollBox), scrollBox_(scrollBox), panel_(panel), image_(image) {
  image_.setMouseTracking(true);
  image_.installEventFilter(this);
  scrollBox_.viewport()->installEventFilter(this);
  scrollBox_.horizontalScrollBar()->installEventFilter(this);
  scrollBox_.verticalScrollBar()->installEventFilter(this);
}

int TZoomArea::Zoom() const { return image_.Zoom(); }

// On a screen of two device pixels to one, 2 is what actual pixels already show, and the first
// step in goes to 3.
int TZoomArea::ZoomedBy(int steps) const {
  const double ratio = image_.devicePixelRatioF();
  int zoom = Zoom();
  for (int i = 0; i < std::abs(steps); ++i) {
    if (steps > 0) {
      ++zoom;
      while (zoom < LargestZoom && zoom <= ratio) ++zoom;
    } else {
      --zoom;
      if (zoom <= ratio) zoom = 1;
    }
  }
  return std::clamp(zoom, 1, LargestZoom);
}

void TZoomArea::SetPanelSize(QSize size) {
  panelSize_ = size.expandedTo(QSize(0, 0));
  PlaceZoomed();
}

void TZoomArea::SetImageSize(QSize size) {
  imageSize_ = size.expandedTo(QSize(0, 0));
  PlaceZoomed();
}

void TZoomArea::PlaceZoomed() {
  if (panelSize_) panel_.resize(image_.SizeFor(*panelSize_));
  if (imageSize_) image_.resize(image_.SizeFor(*imageSize_));
}

// The raster pixel under the anchor stays under it. Its place in the raster, in raster pixels
// with fractions, is found at the old zoom and put back under the anchor at the new one; where
// the first whole screen pixel of the picture moves with the scrolling, a step of the scroll bars
// puts the pixel back under the anchor.
void TZoomArea::ZoomTo(int zoom, QPointF anchor) {
  zoom = std::clamp(zoom, 1, LargestZoom);
  if (zoom == Zoom() || !panelSize_ || !imageSize_) return;
  QWidget* viewport = scrollBox_.viewport();
  const auto imagePoint = [&] { return anchor + QPointF(image_.mapFrom(viewport, QPoint(0, 0))); };
  const QPoint pixel = image_.PixelAt(imagePoint());
  const QPointF inRaster =
      (imagePoint() + QPointF(0.5, 0.5) / image_.devicePixelRatioF()) / image_.Scale();
  image_.SetZoom(zoom);
  PlaceZoomed();
  // The scroll area shows or hides its scroll bars in a queued call; made now, the client area
  // and the scroll ranges are right before this returns.
  QCoreApplication::sendPostedEvents(&scrollBox_, QEvent::MetaCall);
  const double scale = image_.Scale();
  const QPoint imageAt = image_.mapTo(&panel_, QPoint(0, 0));
  QScrollBar* across = scrollBox_.horizontalScrollBar();
  QScrollBar* down = scrollBox_.verticalScrollBar();
  across->setValue(imageAt.x() + static_cast<int>(std::floor(inRaster.x() * scale - anchor.x())));
  down->setValue(imageAt.y() + static_cast<int>(std::floor(inRaster.y() * scale - anchor.y())));
  for (int step = 0; step < 4; ++step) {
    const QPoint shown = image_.PixelAt(imagePoint());
    if (shown == pixel) break;
    across->setValue(across->value() + (shown.x() < pixel.x()) - (shown.x() > pixel.x()));
    down->setValue(down->value() + (shown.y() < pixel.y()) - (shown.y() > pixel.y()));
  }
  if (const std::optional<QPointF> mouse = Mouse()) emit MouseOverPicture(*mouse);
}

std::optional<QPointF> TZoomArea::Mouse() const {
  if (!mouse_) return std::nullopt;
  const QPointF point = image_.mapFromGlobal(*mouse_);
  const QPointF inViewport = scrollBox_.viewport()->mapFromGlobal(*mouse_);
  if (!QRectF(image_.rect()).contains(point) ||
      !QRectF(scrollBox_.viewport()->rect()).contains(inViewport))
    return std::nullopt;
  return point;
}

QPointF TZoomArea::Anchor() const {
  if (const std::optional<QPointF> mouse = Mouse())
    return *mouse - QPointF(image_.mapFrom(scrollBox_.viewport(), QPoint(0, 0)));
  return scrollBox_.viewport()->rect().center();
}

QPoint TZoomArea::MenuPlace() const {
  if (const std::optional<QPointF> mouse = Mouse()) return image_.mapToGlobal(mouse->toPoint());
  return scrollBox_.viewport()->mapToGlobal(QPoint(0, 0));
}

void TZoomArea::ZoomIn() { ZoomTo(ZoomedBy(1), Anchor()); }

void TZoomArea::ZoomOut() { ZoomTo(ZoomedBy(-1), Anchor()); }

void TZoomArea::ActualPixels() { ZoomTo(1, Anchor()); }

// Ctrl + wheel zooms over the picture about the mouse, and over a scroll bar, which would
// otherwise turn it into a page step, about the middle of the client area.
// Only a wheel event asks the scroll area anything: while the window is taken down its children
// still send events here after the scroll area itself is gone.
bool TZoomArea::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    QWidget* viewport = scrollBox_.viewport();
    const bool overBar =
        watched == scrollBox_.horizontalScrollBar() || watched == scrollBox_.verticalScrollBar();
    if (watched != viewport && !overBar) return QObject::eventFilter(watched, event);
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (!wheel->modifiers().testFlag(Qt::ControlModifier)) return false;
    wheelAngle_ += wheel->angleDelta().y();
    const int notches = wheelAngle_ / QWheelEvent::DefaultDeltasPerStep;
    wheelAngle_ -= notches * QWheelEvent::DefaultDeltasPerStep;
    if (notches != 0)
      ZoomTo(ZoomedBy(notches), overBar ? QPointF(viewport->rect().center()) : wheel->position());
    return true;
  }
  if (watched == &image_) {
    if (event->type() == QEvent::MouseMove) {
      const auto* move = static_cast<QMouseEvent*>(event);
      mouse_ = move->globalPosition();
      emit MouseOverPicture(move->position());
    } else if (event->type() == QEvent::Leave) {
      mouse_.reset();
      emit MouseLeftPicture();
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace kestrune
