#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/PackedImage.h"

namespace kestrune {

// A raster to be read, wherever its rows live: `width` pixels of blue, green, red bytes a row,
// `height` rows top first, each `stride` bytes after the one before. The pixels are borrowed and
// must outlive the view.
class TRasterView {
 public:
  TRasterView(int width, int height, const std::uint8_t* firstRow, std::ptrdiff_t stride)
      : width_(width), height_(height), firstRow_(firstRow), stride_(stride) {}

  // A raster in memory, rows packed; not explicit, so that it is passed wherever a view is taken.
  template <typename Storage>
  TRasterView(const TPackedImage<Storage>& image)
      : TRasterView(image.Width(), image.Height(), image.ScanLine(0),
                    static_cast<std::ptrdiff_t>(image.Width()) * 3) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::uint8_t* ScanLine(int y) const { return firstRow_ + y * stride_; }

 private:
  int width_;
  int height_;
  const std::uint8_t* firstRow_;
  std::ptrdiff_t stride_;
};

}  // namespace kestrune
