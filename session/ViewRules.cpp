/*
 * Works out the block of device pixels for a raster pixel at zoom 1, and steps the zoom past
 * values whose blocks would be no larger than that.
 */
#include "session/ViewRules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kestrune {

// A ratio that is whole up to rounding (2 given as 1.9999999) counts as whole.
int ActualPixelsBlock(double devicePixelRatio, TPixelSize picture, TPixelSize room) {
  // Negated so that a NaN ratio gives 1 too.
  if (!(devicePixelRatio >= 1)) return 1;
  int block = static_cast<int>(std::floor(std::min(devicePixelRatio, 1.0 * LargestZoom) + 1e-6));
  const auto fits = [&](int size) {
    // Widened before multiplying, so that a large picture cannot overflow an int.
    return static_cast<long long>(picture.Width) * size <= room.Width &&
           static_cast<long long>(picture.Height) * size <= room.Height;
  };
  while (block > 1 && !fits(block)) --block;
  return block;
}

int ZoomedBy(int zoom, int actualPixelsBlock, int steps) {
  for (int i = 0; i < std::abs(steps); ++i) {
    if (steps > 0) {
      ++zoom;
      while (zoom < LargestZoom && zoom <= actualPixelsBlock) ++zoom;
    } else {
      --zoom;
      if (zoom <= actualPixelsBlock) zoom = 1;
    }
  }
  return std::clamp(zoom, 1, LargestZoom);
}

}  // namespace kestrune
