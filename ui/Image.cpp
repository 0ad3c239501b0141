#include "ui/Image.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "ui/ZoomArea.h"

namespace kestrune {

namespace {

// Qt draws a 24-bit image by converting it to 32 bits first, in a slow general way. An RGB32
// pixel is the 32-bit value 0xffRRGGBB: in memory, on a little-endian machine, the raster's blue,
// green and red bytes followed by an opaque 0xff. So a row converts by copying with a byte put in
// after every three, here four pixels (three words read) at a time.
void CopyAsRgb32(const uchar* from, quint32* to, int width) {
  constexpr quint32 Opaque = 0xff000000u;
  int x = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; x + 4 <= width; x += 4) {
      quint32 a, b, c;
      std::memcpy(&a, from + 3 * x, 4);
      std::memcpy(&b, from + 3 * x + 4, 4);
      std::memcpy(&c, from + 3 * x + 8, 4);
      to[x] = a | Opaque;
      to[x + 1] = (a >> 24) | (b << 8) | Opaque;
      to[x + 2] = (b >> 16) | (c << 16) | Opaque;
      to[x + 3] = (c >> 8) | Opaque;
    }
  }
  for (; x < width; ++x)
    to[x] = Opaque | quint32(from[3 * x + 2]) << 16 | quint32(from[3 * x + 1]) << 8 | from[3 * x];
}

// Rows are converted a band at a time into a buffer of about this size, small enough to stay in
// the cache until Qt copies it out.
constexpr int BandBytes = 64 * 1024;

}  // namespace

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::SetRaster(QImage raster) {
  raster_ = std::move(raster);
  instead_ = QImage();
  written_ = raster_.rect();
}

void TImage::ShowInstead(const QImage& picture) {
  if (picture.size() != raster_.size() || picture.format() != raster_.format()) return ShowRaster();
  instead_ = picture;
  update();
}

void TImage::ShowRaster() {
  if (instead_.isNull()) return;
  instead_ = QImage();
  update();
}

void TImage::RepaintWritten() {
  const QRect area = written_ & raster_.rect();
  written_ = QRect();
  if (!area.isEmpty()) repaint(AreaOf(area));
}

void TImage::ShowZoomedBy(const TZoomArea* zoomArea) {
  zoomArea_ = zoomArea;
  update();
}

int TImage::Zoom() const { return zoomArea_ != nullptr ? zoomArea_->Zoom() : 1; }

QPoint TImage::PixelAt(QPointF point) const { return zoomArea_->PixelAt(point); }

QRect TImage::AreaOf(const QRect& pixels) const { return zoomArea_->AreaOf(pixels); }

void TImage::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  if (zoomArea_ == nullptr || zoomArea_->ScaledByQt()) {
    const QRegion drawn = event->region() & Painted().rect();
    for (const QRect& part : drawn) Draw(painter, part);
    return;
  }
  // Otherwise blocks are placed in whole screen pixels: the painter is set so that its units are
  // screen pixels, shifted by where the widget's corner falls, and each part to paint is widened
  // to the blocks that touch its screen pixels. Only what is in view is painted: the whole widget
  // is as many times the raster as the zoom squared.
  const QTransform toScreen = painter.deviceTransform();
  const QPointF corner = toScreen.map(QPointF(0, 0));
  const QPoint first = TZoomArea::FirstWholePixel(corner);
  const double ratio = devicePixelRatioF();
  painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
  const QRegion drawn = event->region() & visibleRegion();
  for (const QRect& part : drawn) {
    const QRect screen = toScreen.mapRect(QRectF(part)).toAlignedRect();
    const QRect pixels =
        zoomArea_->PixelsOnScreen(screen, corner) & zoomArea_->PixelsInSight(Painted().rect());
    if (!pixels.isEmpty()) DrawZoomed(painter, pixels, zoomArea_->Block(), QPointF(first) - corner);
  }
}

void TImage::Draw(QPainter& painter, const QRect& part) {
  const QImage& raster = Painted();
  if (band_.width() != raster.width()) {
    const qsizetype rows = std::max<qsizetype>(1, BandBytes / (4 * qsizetype(raster.width())));
    band_ = QImage(raster.width(), static_cast<int>(rows), QImage::Format_RGB32);
  }
  if (band_.isNull()) {
    painter.drawImage(part.topLeft(), raster, part);
    return;
  }
  for (int top = part.top(); top <= part.bottom(); top += band_.height()) {
    const int rows = std::min(band_.height(), part.bottom() + 1 - top);
    for (int row = 0; row < rows; ++row)
      CopyAsRgb32(raster.constScanLine(top + row) + 3 * static_cast<std::size_t>(part.left()),
                  reinterpret_cast<quint32*>(band_.scanLine(row)), part.width());
    painter.drawImage(QPoint(part.left(), top), band_, QRect(0, 0, part.width(), rows));
  }
}

// Each raster pixel becomes a block of zoom x zoom pixels of one colour, made here rather than
// by Qt's scaling, so that no smoothing or rounding of positions can blur a block's edge. The
// painter counts in screen pixels from the first whole one, `shift` away from its origin, so Qt
// puts the blocks on the screen one to one.
void TImage::DrawZoomed(QPainter& painter, const QRect& pixels, int zoom, QPointF shift) {
  const QImage& raster = Painted();
  QImage blocks(pixels.width() * zoom, pixels.height() * zoom, QImage::Format_RGB32);
  if (blocks.isNull()) return;
  std::vector<quint32> row(static_cast<std::size_t>(pixels.width()));
  for (int y = 0; y < pixels.height(); ++y) {
    CopyAsRgb32(
        raster.constScanLine(pixels.top() + y) + 3 * static_cast<std::size_t>(pixels.left()),
        row.data(), pixels.width());
    auto* first = reinterpret_cast<quint32*>(blocks.scanLine(y * zoom));
    for (int x = 0; x < pixels.width(); ++x) std::fill_n(first + x * zoom, zoom, row[x]);
    for (int copy = 1; copy < zoom; ++copy)
      std::memcpy(blocks.scanLine(y * zoom + copy), first,
                  4 * static_cast<std::size_t>(blocks.width()));
  }
  painter.drawImage(shift + QPointF(pixels.topLeft()) * zoom, blocks);
}

}  // namespace kestrune
