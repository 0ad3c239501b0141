#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <limits>

class QPainter;

namespace kestrune {

// The image control of the view window: it shows its raster, a 24-bit bitmap kept as blue, green,
// red bytes per pixel, at its top left corner and paints nothing else.
//
// The raster is written only through ScanLine, so the rows handed out since the last repaint are
// the only ones that can differ from the screen. The image also keeps a copy of what it has put
// on the screen, which narrows those rows down to the rectangle of pixels that really changed:
// a curve of the plot run touches few of them, and repainting only those is much cheaper than
// repainting all, with the same pixels on the screen afterwards.
class TImage : public QWidget {
  Q_OBJECT

 public:
  explicit TImage(QWidget* parent = nullptr);

  const QImage& Raster() const { return raster_; }

  // A row of the raster to write into; y is below the raster's height.
  std::uint8_t* ScanLine(int y);

  // Takes a new raster, of any size or none; what the screen showed of the old one counts for
  // nothing from now on.
  void SetRaster(QImage raster);

  // Paints, before it returns, every pixel of the raster that differs from what the screen
  // shows, so that the screen then shows the raster exactly as a full repaint would.
  void RepaintChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect ChangedRect() const;
  void Draw(QPainter& painter, const QRect& part);
  void NoteShown(const QRegion& region);

  QImage raster_;
  // The part of the image painted on the screen since the raster was set. There the screen
  // shows shown_ where the raster reaches, and the background beyond it.
  QRegion painted_;
  // The raster's pixels as last painted on the screen, meaningful inside painted_ only. None
  // until the first RepaintChanged.
  QImage shown_;
  // The rows handed out by ScanLine since the last RepaintChanged; none when first > last.
  int firstFetched_ = std::numeric_limits<int>::max();
  int lastFetched_ = -1;
  // A band of the raster's rows converted to 32 bits for drawing.
  QImage band_;
};

}  // namespace kestrune
