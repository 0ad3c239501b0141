/*
 * Draws the replay's marks over the view's image. A mark that is set is kept twice: as given, for
 * working out the shapes, and converted to Qt's point types, for callers that read it back.
 * Setting either mark rebuilds the shape list and asks for a repaint. Painting strokes that list
 * and maps its raster points through the zoom area each time, so a change of zoom needs no new
 * shapes. The current mark decides whether anything shows: without it the widget is hidden and the
 * list empty, even if a hovered mark is set.
 */
#include "ui/ReplayOverlay.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

#include "session/ViewRules.h"
#include "ui/Image.h"
#include "ui/ZoomArea.h"

namespace kestrune {

namespace {

QColor Shown(TOverlayColour colour) {
  return QColor(colour.Red, colour.Green, colour.Blue, colour.Alpha);
}

}  // namespace

TReplayOverlay::TReplayOverlay(TImage& image, const TZoomArea& zoomArea)
    : QWidget(&image), image_(image), zoomArea_(zoomArea) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(image.rect());
  // No layout sizes this child, so it watches the image's events to learn of a resize.
  image.installEventFilter(this);
  // An explicit hide keeps Qt from showing the overlay along with its parent; SetMark shows it
  // once there is a mark.
  hide();
}

// Both two screen pixels wide: such a stroke covers at least one screen pixel wholly in every
// column or row it crosses, so each line shows in its own colour whatever its slope.
QPen TReplayOverlay::IdealLinePen() { return QPen(Shown(SegmentColour), 2); }

QPen TReplayOverlay::RoundedLinePen() {
  QPen pen(Shown(RoundedLineColour), 2);
  // Dashes are counted in pen widths: at width 2, a dash of 6 pixels and a gap of 4. The flat cap
  // keeps that gap; a square cap would add 1 pixel to both ends of a dash and halve it.
  pen.setDashPattern({3, 2});
  pen.setCapStyle(Qt::FlatCap);
  return pen;
}

QPixmap TReplayOverlay::LineSample(const QPen& pen, QSize size, qreal devicePixelRatio) {
  // The pixmap is sized in device pixels but painted in logical ones: 28 by 10 at a ratio of 1.5
  // gives 42 by 15. The ratio must be set before the painter opens.
  QPixmap sample(size * devicePixelRatio);
  sample.setDevicePixelRatio(devicePixelRatio);
  sample.fill(Qt::white);
  QPainter painter(&sample);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(pen);
  const qreal middle = size.height() / 2.0;
  painter.drawLine(QPointF(1, middle), QPointF(size.width() - 1, middle));
  return sample;
}

namespace {

std::optional<TReplayOverlay::TMark> Shown(const std::optional<TSegmentMark>& segment) {
  if (!segment) return std::nullopt;
  const auto point = [](const std::optional<TRasterPoint>& p) -> std::optional<QPointF> {
    if (!p) return std::nullopt;
    return QPointF(p->X, p->Y);
  };
  // Filled by position, so the order here must match the order of TMark's members.
  return TReplayOverlay::TMark{
      segment->P,       segment->Q,     point(segment->IdealP), point(segment->IdealQ),
      segment->Written, segment->Walked};
}

}  // namespace

void TReplayOverlay::SetMark(std::optional<TSegmentMark> mark) {
  current_ = std::move(mark);
  // Converted from the member, as the argument has been moved from.
  mark_ = Shown(current_);
  setVisible(current_.has_value());
  Shape();
}

void TReplayOverlay::SetHovered(std::optional<TSegmentMark> hovered) {
  hoveredSegment_ = std::move(hovered);
  hovered_ = Shown(hoveredSegment_);
  Shape();
}

void TReplayOverlay::Shape() {
  shapes_.clear();
  if (current_) shapes_ = MarkShapes(*current_, hoveredSegment_ ? &*hoveredSegment_ : nullptr);
  update();
}

void TReplayOverlay::SetGridShown(bool shown) {
  gridShown_ = shown;
  update();
}

// Keeps the size of the image, which the zoom changes; a repaint of the image (a zoom, a step)
// repaints what lies over it.
bool TReplayOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &image_ && event->type() == QEvent::Resize) setGeometry(image_.rect());
  // The base filter returns false, so the image still handles the event itself.
  return QWidget::eventFilter(watched, event);
}

void TReplayOverlay::paintEvent(QPaintEvent* event) {
  if (!current_) return;
  QPainter painter(this);
  painter.setClipRegion(event->region());
  const auto at = [this](TRasterPoint p) { return zoomArea_.PointOf(QPointF(p.X, p.Y)); };
  const bool detailed = gridShown_ && OverlayGridDrawn(zoomArea_.Zoom());

  if (detailed) {
    // The grid over the part to paint only: the whole image is the raster times the zoom.
    const QRect part = event->rect();
    const QPoint from = zoomArea_.PixelAt(part.topLeft());
    const QPoint to = zoomArea_.PixelAt(part.bottomRight()) + QPoint(1, 1);
    const QRect raster = image_.Painted().rect();
    const auto grid = [&](int x, int y) { return at({double(x), double(y)}); };
    painter.setPen(QPen(Shown(GridColour), 0));
    for (int x = std::max(from.x(), 0); x <= std::min(to.x(), raster.width()); ++x)
      painter.drawLine(grid(x, std::max(from.y(), 0)), grid(x, std::min(to.y(), raster.height())));
    for (int y = std::max(from.y(), 0); y <= std::min(to.y(), raster.height()); ++y)
      painter.drawLine(grid(std::max(from.x(), 0), y), grid(std::min(to.x(), raster.width()), y));
  }

  // Turned on after the grid, whose lines are drawn without smoothing.
  painter.setRenderHint(QPainter::Antialiasing);
  // The dots grow with the zoom from 15 up: 1.5 at zoom 8, 3 at zoom 30.
  const double radius = std::max(1.5, zoomArea_.Zoom() / 10.0);
  const auto box = [&](const TMarkShape& shape, const QPen& pen) {
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The two points are opposite corners; the outline is pushed out by one screen pixel on each
    // side.
    painter.drawRect(QRectF(at(shape.Points[0]), at(shape.Points[1])).adjusted(-1, -1, 1, 1));
  };
  const auto centres = [&](const TMarkShape& shape, const QColor& colour) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    for (const TRasterPoint point : shape.Points) painter.drawEllipse(at(point), radius, radius);
  };
  // An ideal line with a ring at each end, where the unrounded ends are.
  const auto ideal = [&](const TMarkShape& shape, QPen line) {
    const QPointF p = at(shape.Points[0]);
    const QPointF q = at(shape.Points[1]);
    painter.setPen(line);
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(p, q);
    line.setWidthF(1.5);
    painter.setPen(line);
    painter.drawEllipse(p, radius + 1, radius + 1);
    painter.drawEllipse(q, radius + 1, radius + 1);
  };
  // Shapes are painted in list order, so a later one covers an earlier one where they overlap.
  for (const TMarkShape& shape : shapes_) {
    if (DrawnWithGrid(shape.Role) && !detailed) continue;
    switch (shape.Role) {
      case TMarkRole::SegmentBox:
        box(shape, QPen(Shown(SegmentColour), 1, Qt::DashLine));
        break;
      case TMarkRole::HoveredPixelCentres:
        centres(shape, Shown(HoveredColour));
        break;
      case TMarkRole::HoveredIdealLine:
        ideal(shape, QPen(Shown(HoveredColour), 2));
        break;
      case TMarkRole::PixelCentres:
        centres(shape, Shown(CentreColour));
        break;
      case TMarkRole::IdealLine:
        ideal(shape, IdealLinePen());
        break;
      case TMarkRole::RoundedLine:
        painter.setPen(RoundedLinePen());
        painter.drawLine(at(shape.Points[0]), at(shape.Points[1]));
        break;
      case TMarkRole::CurrentPixel:
        box(shape, QPen(Shown(PixelColour), 2));
        break;
    }
  }
}

}  // namespace kestrune
