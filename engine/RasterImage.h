#pragma once

#include <cstdint>

#include "engine/Types.h"

namespace kestrune {

// The image that shows the raster. The desktop program implements it with the view window's
// panel and image; the headless renderer, the tests and the benchmarks with a plain memory raster.
//
// Width() and Height() are the image's size, which the drawing code reads each time it needs it.
// An implementation never reports more than its raster holds: for every y below Height(),
// ScanLine(y) starts a row of at least 3 * Width() bytes, one pixel as blue, green, red.
class TRasterImage {
 public:
  virtual ~TRasterImage() = default;

  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual std::uint8_t* ScanLine(int y) = 0;

  // Told by the drawing code which pixels it writes: every pixel from column first.x to last.x
  // and row first.y to last.y, ends included, lies inside the raster. An image on the screen
  // repaints what it was told of; one in memory has nothing to do.
  virtual void Written(TScreenPoint first, TScreenPoint last) {
    static_cast<void>(first);
    static_cast<void>(last);
  }

  // The steps SetImageSize takes, in its order.
  virtual void SetPanelSize(int width, int height) = 0;  // also ends the panel's alignment
  virtual void ReleaseImageAlignment() = 0;
  virtual void NewRaster() = 0;                           // a fresh, empty 24-bit bitmap
  virtual void SetRasterSize(int width, int height) = 0;  // width first, then height
  virtual void SetImageControlSize(int width, int height) = 0;
  virtual void ShowImage() = 0;
};

}  // namespace kestrune
