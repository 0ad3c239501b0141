#pragma once

#include <QColor>
#include <QPen>
#include <QPixmap>
#include <QPointF>
#include <QWidget>
#include <optional>
#include <vector>

#include "engine/Types.h"
#include "plot/RunReplay.h"
#include "session/ViewRules.h"

namespace kestrune {

class TImage;
class TZoomArea;

// What the replay draws over the view's image for the eye: the shapes plot/RunReplay.h describes
// for a step (MarkShapes: the current segment's box and its current pixel outlined; and, at a zoom
// of GridZoom or more, the ideal line between the segment's unrounded ends, the line between the
// centres of its rounded end pixels, which the staircase follows, and the centres of the pixels it
// has written so far; the same for the segment that wrote the pixel under the mouse, without the
// second line), over the pixel grid at that zoom.
//
// It is a transparent child of the image, as large as it, that the mouse passes through. It owns
// only how each shape is stroked: it maps the shapes' raster points to the screen where the zoom
// area puts them, and never touches the raster, so saving and copying the picture give the
// picture alone.
class TReplayOverlay final : public QWidget {
  Q_OBJECT

 public:
  // A segment as marked, in the view's types, for whoever checks what is drawn.
  struct TMark {
    TScreenPoint P, Q;  // the segment's ends as mapped
    // The ends before rounding, in raster points: pixel c, r covers c to c + 1 and r to r + 1.
    std::optional<QPointF> IdealP, IdealQ;
    // The segment's pixels written so far, the current one last; none for one left out.
    std::vector<TScreenPoint> Written;
    // Whether the rasterizer walked it: a segment left out measured nothing.
    bool Walked = false;
  };

  // How the two lines of the current segment are drawn, and a short sample of each for a legend.
  static QPen IdealLinePen();
  static QPen RoundedLinePen();
  static QPixmap LineSample(const QPen& pen, QSize size, qreal devicePixelRatio);

  TReplayOverlay(TImage& image, const TZoomArea& zoomArea);

  void SetMark(std::optional<TSegmentMark> mark);
  const std::optional<TMark>& Mark() const { return mark_; }
  // The segment that wrote the pixel under the mouse: at GridZoom and more, its ideal line and
  // the centres of its pixels are drawn in a colour of their own beside the current segment's.
  void SetHovered(std::optional<TSegmentMark> hovered);
  const std::optional<TMark>& Hovered() const { return hovered_; }
  // Whether the grid, the ideal line and the pixel centres are drawn at GridZoom and more.
  void SetGridShown(bool shown);
  bool GridShown() const { return gridShown_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  TImage& image_;
  const TZoomArea& zoomArea_;
  void Shape();

  std::optional<TSegmentMark> current_, hoveredSegment_;
  std::optional<TMark> mark_;
  std::optional<TMark> hovered_;
  // What is drawn, from the two marks.
  std::vector<TMarkShape> shapes_;
  bool gridShown_ = true;
};

}  // namespace kestrune
