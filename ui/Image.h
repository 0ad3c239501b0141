#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>

class QPainter;

namespace kestrune {

// The image control of the view window: it shows its raster, a 24-bit bitmap kept as blue, green,
// red bytes per pixel, at its top left corner and paints nothing else. While the replay shows a
// step of the run, it paints that picture in the raster's place, in the same way; the raster
// itself, which is saved and copied, stays as the run left it.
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

  // Shows each raster pixel as a block of `zoom` x `zoom` of the screen's own pixels, from 2 on;
  // at 1 a raster pixel is one pixel of the widget, as Qt scales it to the screen.
  //
  // On a scaled screen the widget's corner may fall inside a screen pixel; the blocks then start
  // at the first whole screen pixel of the widget, and every repaint, of the whole widget or of a
  // part, puts each block on the same screen pixels.
  void SetZoom(int zoom);
  int Zoom() const { return zoom_; }
  // The widget's pixels per raster pixel at the zoom.
  double Scale() const;
  // The widget's size for a raster of `pixels`, room for the blocks included.
  QSize SizeFor(QSize pixels) const;
  // The raster pixel shown at a point of the widget, such as the mouse's position: the one whose
  // block holds the screen pixel there. It may lie outside the raster.
  QPoint PixelAt(QPointF point) const;
  // The part of the widget that shows these raster pixels.
  QRect AreaOf(const QRect& pixels) const;
  // A point of the raster, counted in pixels from its top left corner (pixel c, r covers c to
  // c + 1 and r to r + 1), as a point of the widget: where its block is painted.
  QPointF PointOf(QPointF rasterPoint) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Draw(QPainter& painter, const QRect& part);
  void DrawZoomed(QPainter& painter, const QRect& pixels, QPointF shift);
  QPointF ScreenCorner() const;

  QImage raster_;
  // The picture painted in the raster's place, or null.
  QImage instead_;
  // The bounding rectangle of the pixels written since the last repaint.
  QRect written_;
  // A band of the raster's rows converted to 32 bits for drawing.
  QImage band_;
  int zoom_ = 1;
};

}  // namespace kestrune
