#include "ui/ReplayHoverMark.h"

#include "plot/RunReplay.h"
#include "ui/ReplayOverlay.h"
#include "ui/ZoomArea.h"

namespace kestrune {

void TReplayHoverMark::Hover(std::optional<QPointF> imagePoint, const TZoomArea* zoomArea,
                             const TRunReplay* replay, TReplayOverlay* overlay) {
  hovered_.reset();
  if (imagePoint && zoomArea) hovered_ = zoomArea->PixelAt(*imagePoint);
  Mark(replay, overlay);
}

// None where no line had touched the pixel by the step shown, or at the white raster.
void TReplayHoverMark::Mark(const TRunReplay* replay, TReplayOverlay* overlay) const {
  if (!overlay) return;
  std::optional<TSegmentMark> mark;
  if (replay && hovered_) mark = replay->MarkOfPixel({hovered_->x(), hovered_->y()});
  overlay->SetHovered(std::move(mark));
}

}  // namespace kestrune
