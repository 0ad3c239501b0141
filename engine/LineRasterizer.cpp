#include <algorithm>
#include <cstdint>
#include <utility>

#include "engine/DrawState.h"

namespace kestrune {

namespace {

inline void Plot(std::uint8_t* row, std::int32_t x, std::uint8_t R, std::uint8_t G,
                 std::uint8_t B) {
  std::uint8_t* pixel = row + 3 * static_cast<std::int64_t>(x);
  pixel[0] = B;
  pixel[1] = G;
  pixel[2] = R;
}

}  // namespace

// Midpoint (Bresenham) line between two pixels, ends included. A line with an end outside the
// raster is not drawn at all: lines are never clipped. When the decision value is exactly 0 the
// minor coordinate stays put, in every walk. Since both ends are inside the raster, every
// difference below fits easily in 32 bits.
void TDrawState::DrawLine(const TScreenPoint& P, const TScreenPoint& Q, std::uint8_t R,
                          std::uint8_t G, std::uint8_t B) {
  TScreenPoint p = P;
  TScreenPoint q = Q;
  const std::int32_t width = image_.Width();
  const std::int32_t height = image_.Height();
  if (p.x < 0 || p.x >= width) return;
  if (p.y < 0 || p.y >= height) return;
  if (q.x < 0 || q.x >= width) return;
  if (q.y < 0 || q.y >= height) return;

  std::int32_t dx = q.x - p.x;
  if (dx < 0) {
    std::swap(p, q);
    dx = -dx;
  }
  const std::int32_t dy = q.y - p.y;
  image_.Written({p.x, std::min(p.y, q.y)}, {q.x, std::max(p.y, q.y)});

  std::int32_t x = p.x;
  std::int32_t y = p.y;
  std::uint8_t* row = image_.ScanLine(y);
  Plot(row, x, R, G, B);

  if (dx == 0) {
    // Vertical, drawn from P towards Q in the order given.
    const std::int32_t step = dy > 0 ? 1 : -1;
    while (y != q.y) {
      y += step;
      Plot(image_.ScanLine(y), x, R, G, B);
    }
  } else if (dy == 0) {
    for (x = p.x + 1; x <= q.x; ++x) Plot(row, x, R, G, B);
  } else if (dy == dx || dy == -dx) {
    const std::int32_t step = dy > 0 ? 1 : -1;
    for (std::int32_t k = 1; k <= dx; ++k) Plot(image_.ScanLine(p.y + step * k), p.x + k, R, G, B);
  } else if (dy > 0 && dy < dx) {
    // Shallow down.
    std::int32_t d = 2 * dy - dx;
    while (x < q.x) {
      ++x;
      if (d > 0) {
        ++y;
        row = image_.ScanLine(y);
        d += 2 * (dy - dx);
      } else {
        d += 2 * dy;
      }
      Plot(row, x, R, G, B);
    }
  } else if (dy > dx) {
    // Steep down.
    std::int32_t d = 2 * dx - dy;
    while (y < q.y) {
      ++y;
      if (d > 0) {
        ++x;
        d += 2 * (dx - dy);
      } else {
        d += 2 * dx;
      }
      Plot(image_.ScanLine(y), x, R, G, B);
    }
  } else if (dy < 0 && -dy < dx) {
    // Shallow up.
    const std::int32_t m = -dy;
    std::int32_t d = 2 * m - dx;
    while (x < q.x) {
      ++x;
      if (d > 0) {
        --y;
        row = image_.ScanLine(y);
        d += 2 * (m - dx);
      } else {
        d += 2 * m;
      }
      Plot(row, x, R, G, B);
    }
  } else {
    // Steep up: the mirror image of steep down, with the sign of d reversed.
    const std::int32_t M = -dy;
    std::int32_t d = M - 2 * dx;
    while (y > q.y) {
      --y;
      if (d < 0) {
        ++x;
        d += 2 * (M - dx);
      } else {
        d -= 2 * dx;
      }
      Plot(image_.ScanLine(y), x, R, G, B);
    }
  }
}

}  // namespace kestrune
