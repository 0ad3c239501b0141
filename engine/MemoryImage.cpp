/*
 * Empties or resizes a zero-filled raster of three bytes a pixel.
 */
#include "engine/MemoryImage.h"

#include <algorithm>

namespace kestrune {

void TMemoryImage::NewRaster() {
  width_ = 0;
  height_ = 0;
  pixels_.clear();
}

void TMemoryImage::SetRasterSize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  // Widened before multiplying: 30000 x 30000 x 3 would overflow a 32-bit int.
  pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3, 0);
}

}  // namespace kestrune
