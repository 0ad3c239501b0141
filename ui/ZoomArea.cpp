#include "ui/ZoomArea.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "session/ViewRules.h"
#include "ui/Image.h"

namespace kestrune {

namespace {

int FloorDivide(int value, int divisor) {
  return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

}  // namespace

TZoomArea::TZoomArea(QScrollArea& scrollBox, QWidget& panel, TImage& image)
    : QObject(&scrollBox),
      scrollBox_(scrollBox),
      panel_(panel),
      image_(image),
      drag_(scrollBox,
            {.TurnsWithoutShift = [this] { return zoom_ == 1; },
             // While the sphere turns, the readout of the pixel under the pointer is put away, as
             // a viewer's hover does: said again after every curve of every frame, it cost three
             // quarters of a frame's time (DesktopRunBench's DragFrames, offscreen: 16 ms a frame
             // with it, 3.9 without).
             .TurnBegun = [this] { emit MouseLeftPicture(); },
             .Turned = [this](QPoint offset) { emit TurnDragged(offset); },
             .TurnEnded = [this] { emit TurnDragEnded(); }}) {
  image_.ShowZoomedBy(this);
  image_.setMouseTracking(true);
  image_.installEventFilter(this);
  scrollBox_.viewport()->installEventFilter(this);
  scrollBox_.horizontalScrollBar()->installEventFilter(this);
  scrollBox_.verticalScrollBar()->installEventFilter(this);
  for (QScrollBar* bar : {scrollBox_.horizontalScrollBar(), scrollBox_.verticalScrollBar()})
    connect(bar, &QScrollBar::valueChanged, this, [this] {
      if (placing_ == 0) pannedByHand_ = true;
    });
}

namespace {

// Counts a move of the scroll bars as the program's own while it lives.
class TPlacing {
 public:
  explicit TPlacing(int& placing) : placing_(placing) { ++placing_; }
  ~TPlacing() { --placing_; }
  TPlacing(const TPlacing&) = delete;
  TPlacing& operator=(const TPlacing&) = delete;

 private:
  int& placing_;
};

}  // namespace

void TZoomArea::FollowPixel(QPoint pixel) {
  QWidget* viewport = scrollBox_.viewport();
  const QRect block = AreaOf(QRect(pixel, QSize(1, 1)));
  const QRect shown(image_.mapTo(viewport, block.topLeft()), block.size());
  if (viewport->rect().contains(shown)) {
    pannedByHand_ = false;
    return;
  }
  if (pannedByHand_) return;
  const TPlacing placing(placing_);
  const QPoint off = shown.center() - viewport->rect().center();
  scrollBox_.horizontalScrollBar()->setValue(scrollBox_.horizontalScrollBar()->value() + off.x());
  scrollBox_.verticalScrollBar()->setValue(scrollBox_.verticalScrollBar()->value() + off.y());
}

int TZoomArea::ZoomedBy(int steps) const {
  return kestrune::ZoomedBy(Zoom(), ActualPixelsBlock(), steps);
}

// The room is the screen's, not the window's: actual pixels stay one size however the window is
// made, and the scroll bars show the rest.
int TZoomArea::ActualPixelsBlock() const {
  const double ratio = image_.devicePixelRatioF();
  const QSize picture = panelSize_.value_or(image_.size());
  const QScreen* screen = image_.screen();
  const QSize room = screen != nullptr ? screen->availableGeometry().size() * ratio : QSize();
  return kestrune::ActualPixelsBlock(ratio, {picture.width(), picture.height()},
                                     {room.width(), room.height()});
}

int TZoomArea::Block() const { return zoom_ == 1 ? ActualPixelsBlock() : zoom_; }

bool TZoomArea::ScaledByQt() const {
  return zoom_ == 1 && ActualPixelsBlock() == image_.devicePixelRatioF();
}

double TZoomArea::Scale() const {
  return ScaledByQt() ? 1.0 : Block() / image_.devicePixelRatioF();
}

// Where the image's corner falls among the window's screen pixels, as the window system puts
// the image: its position in the window, in the window's own pixels, times the screen's ratio.
QPointF TZoomArea::ScreenCorner() const {
  return QPointF(image_.mapTo(image_.window(), QPoint(0, 0))) * image_.devicePixelRatioF();
}

// The first whole screen pixel at or after the corner. The small allowance keeps a corner that
// is whole up to rounding where it is.
QPoint TZoomArea::FirstWholePixel(QPointF corner) {
  return QPoint(static_cast<int>(std::ceil(corner.x() - 1e-6)),
                static_cast<int>(std::ceil(corner.y() - 1e-6)));
}

QRect TZoomArea::PixelsOnScreen(const QRect& screen, QPointF corner) const {
  const QPoint first = FirstWholePixel(corner);
  const int block = Block();
  return QRect(QPoint(FloorDivide(screen.left() - first.x(), block),
                      FloorDivide(screen.top() - first.y(), block)),
               QPoint(FloorDivide(screen.right() - first.x(), block),
                      FloorDivide(screen.bottom() - first.y(), block)));
}

// At its own size the panel covers the image's last column and row. Actual pixels in blocks are
// smaller than the panel's own size, so those are left unpainted to stay out of sight as there.
QRect TZoomArea::PixelsInSight(const QRect& raster) const {
  if (zoom_ != 1 || ScaledByQt() || !panelSize_) return raster;
  const QPoint at = image_.pos();
  return raster & QRect(0, 0, panelSize_->width() - at.x(), panelSize_->height() - at.y());
}

// Blocks start at the first whole screen pixel, up to one after the corner: one more of the
// image's pixels keeps the last block inside it where the ratio is not whole.
QSize TZoomArea::SizeFor(QSize pixels) const {
  if (ScaledByQt()) return pixels;
  const double ratio = image_.devicePixelRatioF();
  const int block = Block();
  const int extra = ratio == std::floor(ratio) ? 0 : 1;
  return QSize(static_cast<int>(std::ceil(pixels.width() * block / ratio)) + extra,
               static_cast<int>(std::ceil(pixels.height() * block / ratio)) + extra);
}

// A point of the image stands for the screen pixel whose corner is there (the mouse's position
// is a screen pixel divided by the ratio). Where Qt scales the raster to the screen, a screen
// pixel shows the raster pixel that holds its centre, the one before where the centre falls on
// the edge between two; in blocks, it shows the block that holds it.
QPoint TZoomArea::PixelAt(QPointF imagePoint) const {
  const double ratio = image_.devicePixelRatioF();
  if (ScaledByQt())
    return QPoint(static_cast<int>(std::floor(imagePoint.x() + 0.5 / ratio - 1e-6)),
                  static_cast<int>(std::floor(imagePoint.y() + 0.5 / ratio - 1e-6)));
  const QPointF corner = ScreenCorner();
  const QPoint screen(static_cast<int>(std::floor(imagePoint.x() * ratio + corner.x() + 0.5)),
                      static_cast<int>(std::floor(imagePoint.y() * ratio + corner.y() + 0.5)));
  return PixelsOnScreen(QRect(screen, QSize(1, 1)), corner).topLeft();
}

QRect TZoomArea::AreaOf(const QRect& pixels) const {
  if (ScaledByQt()) return pixels;
  return QRectF(PointOf(pixels.topLeft()),
                QSizeF(pixels.size()) * Block() / image_.devicePixelRatioF())
      .toAlignedRect();
}

QPointF TZoomArea::PointOf(QPointF rasterPoint) const {
  if (ScaledByQt()) return rasterPoint;
  const QPointF corner = ScreenCorner();
  const QPointF first = FirstWholePixel(corner);
  return (first + rasterPoint * Block() - corner) / image_.devicePixelRatioF();
}

// Zoomed, the panel outgrows the client area and scroll bars take part of it; the program reads
// the client area as it is with the panel at the size the drawing code gave it, where the scroll
// bars show only when the window is smaller than that. On a screen whose ratio is not whole the
// panel of actual pixels is smaller than that size, and the client area is read the same way. A
// bar across takes height, which may bring one down, which takes width, and so on: two passes
// settle it.
QSize TZoomArea::ClientSize() const {
  if (ScaledByQt() || !panelSize_) return scrollBox_.viewport()->size();
  const QSize area = scrollBox_.contentsRect().size();
  const int barWidth = scrollBox_.verticalScrollBar()->sizeHint().width();
  const int barHeight = scrollBox_.horizontalScrollBar()->sizeHint().height();
  bool across = false, down = false;
  for (int pass = 0; pass < 2; ++pass) {
    across = panelSize_->width() > area.width() - (down ? barWidth : 0);
    down = panelSize_->height() > area.height() - (across ? barHeight : 0);
  }
  return QSize(std::max(area.width() - (down ? barWidth : 0), 0),
               std::max(area.height() - (across ? barHeight : 0), 0));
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
  const TPlacing placing(placing_);
  if (panelSize_) panel_.resize(SizeFor(*panelSize_));
  if (imageSize_) image_.resize(SizeFor(*imageSize_));
}

// The raster pixel under the anchor stays under it. Its place in the raster, in raster pixels
// with fractions, is found at the old zoom and put back under the anchor at the new one; where
// the first whole screen pixel of the picture moves with the scrolling, a step of the scroll bars
// puts the pixel back under the anchor.
void TZoomArea::ZoomTo(int zoom, QPointF anchor) {
  zoom = std::clamp(zoom, 1, LargestZoom);
  if (zoom == Zoom() || !panelSize_ || !imageSize_) return;
  const TPlacing placing(placing_);
  QWidget* viewport = scrollBox_.viewport();
  const auto imagePoint = [&] { return anchor + QPointF(image_.mapFrom(viewport, QPoint(0, 0))); };
  const QPoint pixel = PixelAt(imagePoint());
  const QPointF inRaster =
      (imagePoint() + QPointF(0.5, 0.5) / image_.devicePixelRatioF()) / Scale();
  zoom_ = zoom;
  image_.update();
  PlaceZoomed();
  // The scroll area shows or hides its scroll bars in a queued call; made now, the client area
  // and the scroll ranges are right before this returns.
  QCoreApplication::sendPostedEvents(&scrollBox_, QEvent::MetaCall);
  const double scale = Scale();
  const QPoint imageAt = image_.mapTo(&panel_, QPoint(0, 0));
  QScrollBar* across = scrollBox_.horizontalScrollBar();
  QScrollBar* down = scrollBox_.verticalScrollBar();
  across->setValue(imageAt.x() + static_cast<int>(std::floor(inRaster.x() * scale - anchor.x())));
  down->setValue(imageAt.y() + static_cast<int>(std::floor(inRaster.y() * scale - anchor.y())));
  for (int step = 0; step < 4; ++step) {
    const QPoint shown = PixelAt(imagePoint());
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
      drag_.Move(*move);
      if (!drag_.Turning()) emit MouseOverPicture(move->position());
    } else if (event->type() == QEvent::Leave) {
      mouse_.reset();
      emit MouseLeftPicture();
    } else if (event->type() == QEvent::MouseButtonPress) {
      drag_.Press(*static_cast<QMouseEvent*>(event));
    } else if (event->type() == QEvent::MouseButtonRelease) {
      const auto* release = static_cast<QMouseEvent*>(event);
      const TViewDrag::TReleased released = drag_.Release(*release);
      if (released.Click) emit PictureClicked(release->position());
      if (released.Turned && image_.rect().contains(release->position().toPoint()))
        emit MouseOverPicture(release->position());
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace kestrune
