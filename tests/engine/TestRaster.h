#pragma once

// Small helpers for looking at a memory raster in tests.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/DrawState.h"
#include "engine/PackedImage.h"

namespace kestrune::testing {

struct TRgb {
  std::uint8_t r, g, b;
  friend bool operator==(const TRgb&, const TRgb&) = default;
};

inline TRgb PixelAt(const TMemoryImage& image, int x, int y) {
  const std::uint8_t* pixel = image.ScanLine(y) + 3 * x;
  return {pixel[2], pixel[1], pixel[0]};
}

// Every pixel that is not white, row by row.
inline std::vector<TScreenPoint> InkedPixels(const TMemoryImage& image) {
  std::vector<TScreenPoint> inked;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if (!(PixelAt(image, x, y) == TRgb{255, 255, 255})) inked.push_back({x, y});
  return inked;
}

inline std::vector<TScreenPoint> Sorted(std::vector<TScreenPoint> points) {
  std::sort(points.begin(), points.end(), [](const TScreenPoint& a, const TScreenPoint& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  });
  return points;
}

// A white raster of the given size with a drawing state on it.
struct TWhiteCanvas {
  TMemoryImage image;
  TDrawState state{image};

  TWhiteCanvas(int width, int height) {
    state.SetImageSize(width, height);
    state.ClearImage(255, 255, 255);
  }
};

}  // namespace kestrune::testing
