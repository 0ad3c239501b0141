#pragma once

// The replay's marking of the segment under the mouse: the raster pixel the mouse is over on the
// view's image, and the segment that wrote it last up to the replay's step
// (TRunReplay::MarkOfPixel), which the overlay draws beside the current one.
//
// It owns the hovered pixel alone. It asks the replay, never moves it, and sets only the overlay's
// hovered mark, never its current one.

#include <QPoint>
#include <QPointF>
#include <optional>

namespace kestrune {

class TReplayOverlay;
class TRunReplay;
class TZoomArea;

class TReplayHoverMark {
 public:
  // The mouse at a point of the view's image, or off the picture.
  void Hover(std::optional<QPointF> imagePoint, const TZoomArea* zoomArea, const TRunReplay* replay,
             TReplayOverlay* overlay);
  // The step changed: the segment that wrote the hovered pixel by then.
  void Mark(const TRunReplay* replay, TReplayOverlay* overlay) const;

 private:
  std::optional<QPoint> hovered_;
};

}  // namespace kestrune
