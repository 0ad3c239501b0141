#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>

class QPainter;

namespace kestrune {

class TZoomArea;

// The image control of the view window: it shows its raster, a 24-bit bitmap kept as blue, green,
// red bytes per pixel, at its top left corner and paints nothing else. While the replay shows a
// step of the run, it paints that picture in the raster's place, in the same way; the raster
// itself, which is saved and copied, stays as the run left it.
//
// It owns the raster and what is painted in its place; where each pixel goes on the screen is the
// zoom area's to say, and the image never changes the zoom or its own size.
//
// The drawing code tells the image which pixels it writes (Written), and a repaint puts just the
// rectangle around them on the screen: a curve of the plot run touches a small part of the
// raster, and repainting only that is much cheaper than repainting all of it.
class TImage : public QWidget {
  Q_OBJECT

 public:
  explicit TImage(QWidget* parent = nullptr);

  const QImage& Raster() const { return raster_; }

  // A row of the raster to write into; y is below the raster's height.
  std::uint8_t* ScanLine(int y) { return raster_.scanLine(y); }

  // Takes a new raster, of any size or none, to be painted whole at the next repaint.
  void SetRaster(QImage raster);

  // Paints `picture`, of the raster's size and format, in place of the raster until ShowRaster.
  // It is painted from the memory it holds, which its owner keeps until then.
  void ShowInstead(const QImage& picture);
  void ShowRaster();
  bool ShowsRaster() const { return instead_.isNull(); }
  // What is painted: the raster, or the picture shown instead.
  const QImage& Painted() const { return instead_.isNull() ? raster_ : instead_; }

  // Notes pixels of the raster that were written since the last repaint.
  void Written(const QRect& area) { written_ |= area; }

  // Paints, before it returns, the pixels written since the last repaint, so that the screen then
  // shows the raster exactly as a full repaint would.
  void RepaintWritten();

  // Paints each raster pixel as the zoom area says: where its block goes on the screen. Without
  // a zoom area a raster pixel is one pixel of the widget.
  void ShowZoomedBy(const TZoomArea* zoomArea);
  // The zoom area's mappings, for readers that hold only the image; the view gives its image a
  // zoom area before anything is shown.
  QPoint PixelAt(QPointF point) const;
  QRect AreaOf(const QRect& pixels) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Draw(QPainter& painter, const QRect& part);
  void DrawZoomed(QPainter& painter, const QRect& pixels, int zoom, QPointF shift);
  int Zoom() const;

  QImage raster_;
  // The picture painted in the raster's place, or null.
  QImage instead_;
  // The bounding rectangle of the pixels written since the last repaint.
  QRect written_;
  // A band of the raster's rows converted to 32 bits for drawing.
  QImage band_;
  const TZoomArea* zoomArea_ = nullptr;
};

}  // namespace kestrune
