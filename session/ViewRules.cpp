#include "session/ViewRules.h"

#include <algorithm>
#include <cstdlib>

namespace kestrune {

int ZoomedBy(int zoom, double devicePixelRatio, int steps) {
  for (int i = 0; i < std::abs(steps); ++i) {
    if (steps > 0) {
      ++zoom;
      while (zoom < LargestZoom && zoom <= devicePixelRatio) ++zoom;
    } else {
      --zoom;
      if (zoom <= devicePixelRatio) zoom = 1;
    }
  }
  return std::clamp(zoom, 1, LargestZoom);
}

}  // namespace kestrune
