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
  written_ = raster_.rect();
}

void TImage::RepaintWritten() {
  const QRect area = written_ & raster_.rect();
  written_ = QRect();
  if (!area.isEmpty()) repaint(AreaOf(area));
}

void TImage::SetZoom(int zoom) {
  zoom_ = std::max(zoom, 1);
  update();
}

double TImage::Scale() const { return zoom_ == 1 ? 1.0 : zoom_ / devicePixelRatioF(); }

QPoint TImage::PixelAt(QPointF point) const {
  const double scale = Scale();
  return QPoint(static_cast<int>(std::floor(point.x() / scale)),
                static_cast<int>(std::floor(point.y() / scale)));
}

QRect TImage::AreaOf(const QRect& pixels) const {
  if (zoom_ == 1) return pixels;
  const double scale = Scale();
  return QRectF(pixels.x() * scale, pixels.y() * scale, pixels.width() * scale,
                pixels.height() * scale)
      .toAlignedRect();
}

void TImage::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  if (zoom_ == 1) {
    const QRegion drawn = event->region() & raster_.rect();
    for (const QRect& part : drawn) Draw(painter, part);
    return;
  }
  // Only what is in view: the whole widget is as many times the raster as the zoom squared.
  const QRegion drawn = event->region() & visibleRegion();
  for (const QRect& part : drawn) {
    const QRect pixels =
        QRect(PixelAt(part.topLeft()), PixelAt(part.bottomRight())) & raster_.rect();
    if (!pixels.isEmpty()) DrawZoomed(painter, pixels);
  }
}

void TImage::Draw(QPainter& painter, const QRect& part) {
  if (band_.width() != raster_.width()) {
    const qsizetype rows = std::max<qsizetype>(1, BandBytes / (4 * qsizetype(raster_.width())));
    band_ = QImage(raster_.width(), static_cast<int>(rows), QImage::Format_RGB32);
  }
  if (band_.isNull()) {
    painter.drawImage(part.topLeft(), raster_, part);
    return;
  }
  for (int top = part.top(); top <= part.bottom(); top += band_.height()) {
    const int rows = std::min(band_.height(), part.bottom() + 1 - top);
    for (int row = 0; row < rows; ++row)
      CopyAsRgb32(raster_.constScanLine(top + row) + 3 * static_cast<std::size_t>(part.left()),
                  reinterpret_cast<quint32*>(band_.scanLine(row)), part.width());
    painter.drawImage(QPoint(part.left(), top), band_, QRect(0, 0, part.width(), rows));
  }
}

// Each raster pixel becomes a block of zoom x zoom pixels of one colour, made here rather than
// by Qt's scaling, so that no smoothing or rounding of positions can blur a block's edge. The
// image carries the screen's pixel ratio, so that Qt puts it on the screen one to one.
void TImage::DrawZoomed(QPainter& painter, const QRect& pixels) {
  const int zoom = zoom_;
  QImage blocks(pixels.width() * zoom, pixels.height() * zoom, QImage::Format_RGB32);
  if (blocks.isNull()) return;
  std::vector<quint32> row(static_cast<std::size_t>(pixels.width()));
  for (int y = 0; y < pixels.height(); ++y) {
    CopyAsRgb32(
        raster_.constScanLine(pixels.top() + y) + 3 * static_cast<std::size_t>(pixels.left()),
        row.data(), pixels.width());
    auto* first = reinterpret_cast<quint32*>(blocks.scanLine(y * zoom));
    for (int x = 0; x < pixels.width(); ++x) std::fill_n(first + x * zoom, zoom, row[x]);
    for (int copy = 1; copy < zoom; ++copy)
      std::memcpy(blocks.scanLine(y * zoom + copy), first,
                  4 * static_cast<std::size_t>(blocks.width()));
  }
  blocks.setDevicePixelRatio(devicePixelRatioF());
  const double scale = Scale();
  painter.drawImage(QPointF(pixels.left() * scale, pixels.top() * scale), blocks);
}

}  // namespace kestrune
