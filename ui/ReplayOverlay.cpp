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
  image.installEventFilter(this);
  hide();
}

// Both two screen pixels wide: such a stroke covers at least one screen pixel wholly in every
// column or row it crosses, so each line shows in its own colour whatever its slope.
QPen TReplayOverlay::IdealLinePen() { return QPen(Shown(SegmentColour), 2); }

QPen TReplayOverlay::RoundedLinePen() {
  QPen pen(Shown(RoundedLineColour), 2);
  pen.setDashPattern({3, 2});
  pen.setCapStyle(Qt::FlatCap);
  return pen;
}

QPixmap TReplayOverlay::LineSample(const QPen& pen, QSize size, qreal devicePixelRatio) {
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

void TReplayOverlay::SetMark(std::optional<TMark> mark) {
  mark_ = std::move(mark);
  setVisible(mark_.has_value());
  update();
}

void TReplayOverlay::SetHovered(std::optional<TMark> hovered) {
  hovered_ = std::move(hovered);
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
  return QWidget::eventFilter(watched, event);
}

void TReplayOverlay::paintEvent(QPaintEvent* event) {
  if (!mark_) return;
  QPainter painter(this);
  painter.setClipRegion(event->region());
  const auto at = [this](double x, double y) { return zoomArea_.PointOf(QPointF(x, y)); };
  // The area of raster pixels from `first` to `last`, ends included.
  const auto box = [&](TScreenPoint first, TScreenPoint last) {
    return QRectF(at(std::min(first.x, last.x), std::min(first.y, last.y)),
                  at(std::max(first.x, last.x) + 1, std::max(first.y, last.y) + 1));
  };
  const bool detailed = gridShown_ && zoomArea_.Zoom() >= GridZoom;

  if (detailed) {
    // The grid over the part to paint only: the whole image is the raster times the zoom.
    const QRect part = event->rect();
    const QPoint from = zoomArea_.PixelAt(part.topLeft());
    const QPoint to = zoomArea_.PixelAt(part.bottomRight()) + QPoint(1, 1);
    const QRect raster = image_.Painted().rect();
    painter.setPen(QPen(Shown(GridColour), 0));
    for (int x = std::max(from.x(), 0); x <= std::min(to.x(), raster.width()); ++x)
      painter.drawLine(at(x, std::max(from.y(), 0)), at(x, std::min(to.y(), raster.height())));
    for (int y = std::max(from.y(), 0); y <= std::min(to.y(), raster.height()); ++y)
      painter.drawLine(at(std::max(from.x(), 0), y), at(std::min(to.x(), raster.width()), y));
  }

  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Shown(SegmentColour), 1, Qt::DashLine));
  painter.drawRect(box(mark_->P, mark_->Q).adjusted(-1, -1, 1, 1));

  if (detailed) {
    const double radius = std::max(1.5, zoomArea_.Zoom() / 10.0);
    // The pixel centres and the ideal line of a segment, the current one drawn last, on top.
    const auto staircase = [&](const TMark& mark, const QColor& centres, QPen line) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(centres);
      for (const TScreenPoint pixel : mark.Written)
        painter.drawEllipse(at(pixel.x + 0.5, pixel.y + 0.5), radius, radius);
      if (mark.IdealP && mark.IdealQ) {
        const QPointF p = at(mark.IdealP->x(), mark.IdealP->y());
        const QPointF q = at(mark.IdealQ->x(), mark.IdealQ->y());
        painter.setPen(line);
        painter.setBrush(Qt::NoBrush);
        painter.drawLine(p, q);
        line.setWidthF(1.5);
        painter.setPen(line);
        painter.drawEllipse(p, radius + 1, radius + 1);
        painter.drawEllipse(q, radius + 1, radius + 1);
      }
    };
    if (hovered_) staircase(*hovered_, Shown(HoveredColour), QPen(Shown(HoveredColour), 2));
    staircase(*mark_, Shown(CentreColour), IdealLinePen());
    // Dashed over the solid one, so that where the two lines meet both still show.
    if (mark_->Walked) {
      painter.setPen(RoundedLinePen());
      painter.drawLine(at(mark_->P.x + 0.5, mark_->P.y + 0.5),
                       at(mark_->Q.x + 0.5, mark_->Q.y + 0.5));
    }
  }

  if (!mark_->Written.empty()) {
    painter.setPen(QPen(Shown(PixelColour), 2));
    painter.setBrush(Qt::NoBrush);
    const TScreenPoint current = mark_->Written.back();
    painter.drawRect(box(current, current).adjusted(-1, -1, 1, 1));
  }
}

}  // namespace kestrune
