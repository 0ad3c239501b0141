#include "ui/Image.h"

#include <QBackingStore>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <utility>

namespace kestrune {

namespace {

using Word = std::uint64_t;

// The first byte at which two rows differ, or length when they are equal. A word at a time up to
// the first word that differs, then byte by byte inside it.
std::size_t FirstDifference(const uchar* a, const uchar* b, std::size_t length) {
  std::size_t i = 0;
  for (; i + sizeof(Word) <= length; i += sizeof(Word)) {
    Word x, y;
    std::memcpy(&x, a + i, sizeof x);
    std::memcpy(&y, b + i, sizeof y);
    if (x != y) break;
  }
  while (i < length && a[i] == b[i]) ++i;
  return i;
}

// One past the last byte at which two rows differ, or 0 when they are equal.
std::size_t EndOfDifference(const uchar* a, const uchar* b, std::size_t length) {
  std::size_t end = length;
  for (; end >= sizeof(Word); end -= sizeof(Word)) {
    Word x, y;
    std::memcpy(&x, a + end - sizeof(Word), sizeof x);
    std::memcpy(&y, b + end - sizeof(Word), sizeof y);
    if (x != y) break;
  }
  while (end > 0 && a[end - 1] == b[end - 1]) --end;
  return end;
}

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

std::uint8_t* TImage::ScanLine(int y) {
  firstFetched_ = std::min(firstFetched_, y);
  lastFetched_ = std::max(lastFetched_, y);
  return raster_.scanLine(y);
}

void TImage::SetRaster(QImage raster) {
  raster_ = std::move(raster);
  painted_ = QRegion();
  shown_ = QImage();
}

// The copy of what is shown is made at the first repaint asked for, which is then a full one: a
// view that is never drawn into does not pay for it. Should it not fit in memory, every repaint is
// a full one.
void TImage::RepaintChanged() {
  if (shown_.isNull() && !raster_.isNull()) {
    shown_ = QImage(raster_.size(), QImage::Format_BGR888);
    painted_ = QRegion();
  }
  const QRect changed = ChangedRect();
  firstFetched_ = std::numeric_limits<int>::max();
  lastFetched_ = -1;
  if (!changed.isEmpty()) repaint(changed);
}

// Until every pixel of the image that can be seen has been painted on the screen since the raster
// was set, only a full repaint is sure to leave nothing else there. Pixels that cannot be seen
// (cut off by the panel, scrolled away) are painted by Qt once they come into view. Of the rest,
// only the rows handed out since the last repaint can differ from the screen, and of them only the
// pixels that differ from shown_. The rows that differ bound the rectangle above and below; every
// row between is then compared only outside the columns found so far, with memcmp, and searched
// byte by byte only where that finds a difference.
QRect TImage::ChangedRect() const {
  const QRegion visible = visibleRegion();
  if (!(visible - painted_).isEmpty() || (!raster_.isNull() && shown_.isNull())) return rect();
  const QRect area = visible.boundingRect() & raster_.rect();
  const int first = std::max(firstFetched_, area.top());
  const int last = std::min(lastFetched_, area.bottom());
  const std::size_t offset = 3 * static_cast<std::size_t>(area.left());
  const std::size_t rowBytes = 3 * static_cast<std::size_t>(area.width());
  const auto row = [&](int y) { return raster_.constScanLine(y) + offset; };
  const auto shown = [&](int y) { return shown_.constScanLine(y) + offset; };
  const auto differs = [&](int y) { return std::memcmp(row(y), shown(y), rowBytes) != 0; };

  int top = first;
  while (top <= last && !differs(top)) ++top;
  if (top > last) return {};
  int bottom = last;
  while (!differs(bottom)) --bottom;

  std::size_t begin = FirstDifference(row(top), shown(top), rowBytes);
  std::size_t end = EndOfDifference(row(top), shown(top), rowBytes);
  for (int y = top + 1; y <= bottom; ++y) {
    if (begin > 0 && std::memcmp(row(y), shown(y), begin) != 0)
      begin = FirstDifference(row(y), shown(y), begin);
    if (end < rowBytes && std::memcmp(row(y) + end, shown(y) + end, rowBytes - end) != 0)
      end += EndOfDifference(row(y) + end, shown(y) + end, rowBytes - end);
  }
  const int left = area.left() + static_cast<int>(begin / 3);
  const int right = area.left() + static_cast<int>((end - 1) / 3);
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Only painting into the window's backing store, which Qt then puts on the screen, counts as
// shown: grab() and render() paint into other devices.
void TImage::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRegion drawn = event->region() & raster_.rect();
  for (const QRect& part : drawn) Draw(painter, part);
  QBackingStore* store = backingStore();
  if (store != nullptr && painter.paintEngine()->paintDevice() == store->paintDevice())
    NoteShown(event->region());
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

void TImage::NoteShown(const QRegion& region) {
  painted_ += region;
  if (shown_.isNull()) return;
  const QRegion drawn = region & raster_.rect();
  for (const QRect& part : drawn) {
    const std::size_t offset = 3 * static_cast<std::size_t>(part.left());
    const std::size_t bytes = 3 * static_cast<std::size_t>(part.width());
    for (int y = part.top(); y <= part.bottom(); ++y)
      std::memcpy(shown_.scanLine(y) + offset, raster_.constScanLine(y) + offset, bytes);
  }
}

}  // namespace kestrune
