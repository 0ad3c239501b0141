// Lines with arbitrary ends on rasters of arbitrary small sizes. Nothing may be written outside
// the raster, and the pixels that are written must be exactly those of the line: a line with an
// end outside the raster draws nothing; otherwise, for each step along the longer axis, the pixel
// nearest the ideal line, where a tie goes to the side of the left end.
//
// Input: width byte, height byte, then up to 16 lines, each four little-endian 32-bit
// coordinates (P.x, P.y, Q.x, Q.y) and a colour as red, green, blue.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/DrawState.h"
#include "fuzz/GuardedImage.h"

namespace {

using kestrune::TDrawState;
using kestrune::TScreenPoint;
using kestrune::fuzzing::Fail;
using kestrune::fuzzing::TGuardedImage;

constexpr int MaxLines = 16;

class TReader {
 public:
  TReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::size_t Left() const { return size_ - used_; }
  std::uint8_t Byte() { return data_[used_++]; }
  std::int32_t Int32() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= std::uint32_t{Byte()} << (8 * i);
    std::int32_t result;
    std::memcpy(&result, &value, sizeof result);
    return result;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t used_ = 0;
};

// The raster as plain bytes, for comparing.
struct TExpected {
  int width, height;
  std::vector<std::uint8_t> bytes;

  TExpected(int w, int h)
      : width(std::max(w, 0)),
        height(std::max(h, 0)),
        bytes(static_cast<std::size_t>(width) * height * 3, 255) {}

  void Plot(std::int64_t x, std::int64_t y, std::uint8_t R, std::uint8_t G, std::uint8_t B) {
    if (x < 0 || x >= width || y < 0 || y >= height) Fail("the expected line left the raster");
    std::uint8_t* pixel = &bytes[(static_cast<std::size_t>(y) * width + x) * 3];
    pixel[0] = B;
    pixel[1] = G;
    pixel[2] = R;
  }
};

// Nearest integer to numerator / denominator (both >= 0, denominator > 0), halves rounded down.
std::int64_t NearestTiesDown(std::int64_t numerator, std::int64_t denominator) {
  const std::int64_t twice = 2 * numerator - denominator;
  return twice <= 0 ? 0 : (twice + 2 * denominator - 1) / (2 * denominator);
}

void DrawExpectedLine(TExpected& expected, TScreenPoint p, TScreenPoint q, std::uint8_t R,
                      std::uint8_t G, std::uint8_t B) {
  const auto inside = [&](TScreenPoint s) {
    return s.x >= 0 && s.x < expected.width && s.y >= 0 && s.y < expected.height;
  };
  if (!inside(p) || !inside(q)) return;
  if (q.x < p.x) std::swap(p, q);
  const std::int64_t dx = std::int64_t{q.x} - p.x;  // >= 0
  const std::int64_t dy = std::int64_t{q.y} - p.y;
  const std::int64_t ady = dy < 0 ? -dy : dy;
  const std::int64_t ySign = dy < 0 ? -1 : 1;
  if (dx >= ady && dx > 0) {
    for (std::int64_t t = 0; t <= dx; ++t)
      expected.Plot(p.x + t, p.y + ySign * NearestTiesDown(t * ady, dx), R, G, B);
  } else if (ady > 0) {
    for (std::int64_t s = 0; s <= ady; ++s)
      expected.Plot(p.x + NearestTiesDown(s * dx, ady), p.y + ySign * s, R, G, B);
  } else {
    expected.Plot(p.x, p.y, R, G, B);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TReader input(data, size);
  if (input.Left() < 2) return -1;
  // Sizes from -2 to 45: empty and one-pixel rasters matter as much as larger ones.
  const int width = input.Byte() % 48 - 2;
  const int height = input.Byte() % 48 - 2;

  TGuardedImage image;
  TDrawState state(image);
  state.SetImageSize(width, height);
  state.ClearImage(255, 255, 255);
  TExpected expected(width, height);
  if (image.Width() != expected.width || image.Height() != expected.height)
    Fail("the raster has the wrong size");

  for (int line = 0; line < MaxLines && input.Left() >= 19; ++line) {
    TScreenPoint p, q;
    p.x = input.Int32();
    p.y = input.Int32();
    q.x = input.Int32();
    q.y = input.Int32();
    const std::uint8_t R = input.Byte(), G = input.Byte(), B = input.Byte();
    state.DrawLine(p, q, R, G, B);
    DrawExpectedLine(expected, p, q, R, G, B);
  }

  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      const std::uint8_t* want =
          &expected.bytes[(static_cast<std::size_t>(y) * expected.width + x) * 3];
      if (std::memcmp(image.Pixel(x, y), want, 3) != 0) Fail("a pixel differs from the ideal line");
    }
  }
  return 0;
}
