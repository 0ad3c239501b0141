#include <cstdint>
#include <new>
#include <utility>

#include "engine/DrawState.h"
#include "engine/LineReceivers.h"

namespace kestrune {

// Midpoint (Bresenham) line between two pixels, ends included, handed pixel by pixel to the
// receiver. A line with an end outside the raster is not drawn at all: lines are never clipped.
// When the decision value is exactly 0 the minor coordinate stays put, in every walk. Since both
// ends are inside the raster, every difference below fits easily in 32 bits.
//
// The shallow walks and the horizontal case fetch a row start only when the row changes; the
// vertical, diagonal and steep cases fetch one for every pixel.
template <typename Receiver>
void TDrawState::DrawLineTo(const TScreenPoint& P, const TScreenPoint& Q, Receiver receiver) {
  TScreenPoint p = P;
  TScreenPoint q = Q;
  const std::int32_t width = image_.Width();
  const std::int32_t height = image_.Height();
  if (p.x < 0 || p.x >= width) return receiver.LeftOut(TAcceptanceTest::PColumn);
  if (p.y < 0 || p.y >= height) return receiver.LeftOut(TAcceptanceTest::PRow);
  if (q.x < 0 || q.x >= width) return receiver.LeftOut(TAcceptanceTest::QColumn);
  if (q.y < 0 || q.y >= height) return receiver.LeftOut(TAcceptanceTest::QRow);

  std::int32_t dx = q.x - p.x;
  if (dx < 0) {
    std::swap(p, q);
    dx = -dx;
  }
  const std::int32_t dy = q.y - p.y;

  std::int32_t x = p.x;
  std::int32_t y = p.y;
  // The first end, for the cases without a decision value.
  auto first = [&](TLineCase lineCase) {
    receiver.Begin(lineCase, p, q);
    auto row = receiver.Row(y);
    receiver.Plot(row, x);
    return row;
  };

  if (dx == 0) {
    // Vertical, drawn from P towards Q in the order given.
    first(dy == 0 ? TLineCase::Point : dy > 0 ? TLineCase::Down : TLineCase::Up);
    const std::int32_t step = dy > 0 ? 1 : -1;
    while (y != q.y) {
      y += step;
      receiver.Plot(receiver.Row(y), x);
    }
  } else if (dy == 0) {
    const auto row = first(TLineCase::Horizontal);
    for (x = p.x + 1; x <= q.x; ++x) receiver.Plot(row, x);
  } else if (dy == dx || dy == -dx) {
    first(dy > 0 ? TLineCase::DiagonalDown : TLineCase::DiagonalUp);
    const std::int32_t step = dy > 0 ? 1 : -1;
    for (std::int32_t k = 1; k <= dx; ++k) receiver.Plot(receiver.Row(p.y + step * k), p.x + k);
  } else if (dy > 0 && dy < dx) {
    // Shallow down.
    std::int32_t d = 2 * dy - dx;
    receiver.Begin(TLineCase::ShallowDown, p, q);
    auto row = receiver.Row(y);
    receiver.PlotFirst(row, x, d);
    while (x < q.x) {
      ++x;
      const std::int32_t before = d;
      if (d > 0) {
        ++y;
        row = receiver.Row(y);
        d += 2 * (dy - dx);
      } else {
        d += 2 * dy;
      }
      receiver.PlotStep(row, x, before, d);
    }
  } else if (dy > dx) {
    // Steep down.
    std::int32_t d = 2 * dx - dy;
    receiver.Begin(TLineCase::SteepDown, p, q);
    receiver.PlotFirst(receiver.Row(y), x, d);
    while (y < q.y) {
      ++y;
      const std::int32_t before = d;
      if (d > 0) {
        ++x;
        d += 2 * (dx - dy);
      } else {
        d += 2 * dx;
      }
      receiver.PlotStep(receiver.Row(y), x, before, d);
    }
  } else if (dy < 0 && -dy < dx) {
    // Shallow up.
    const std::int32_t m = -dy;
    std::int32_t d = 2 * m - dx;
    receiver.Begin(TLineCase::ShallowUp, p, q);
    auto row = receiver.Row(y);
    receiver.PlotFirst(row, x, d);
    while (x < q.x) {
      ++x;
      const std::int32_t before = d;
      if (d > 0) {
        --y;
        row = receiver.Row(y);
        d += 2 * (m - dx);
      } else {
        d += 2 * m;
      }
      receiver.PlotStep(row, x, before, d);
    }
  } else {
    // Steep up: the mirror image of steep down, with the sign of d reversed.
    const std::int32_t M = -dy;
    std::int32_t d = M - 2 * dx;
    receiver.Begin(TLineCase::SteepUp, p, q);
    receiver.PlotFirst(receiver.Row(y), x, d);
    while (y > q.y) {
      --y;
      const std::int32_t before = d;
      if (d < 0) {
        ++x;
        d += 2 * (M - dx);
      } else {
        d -= 2 * dx;
      }
      receiver.PlotStep(receiver.Row(y), x, before, d);
    }
  }
}

template void TDrawState::DrawLineTo(const TScreenPoint&, const TScreenPoint&, TRasterWriter);
template void TDrawState::DrawLineTo(const TScreenPoint&, const TScreenPoint&, TTracingWriter);

void TDrawState::DrawLine(const TScreenPoint& P, const TScreenPoint& Q, std::uint8_t R,
                          std::uint8_t G, std::uint8_t B) {
  DrawLineTo(P, Q, TRasterWriter(image_, R, G, B));
}

void TDrawState::DrawLine(const TScreenPoint& P, const TScreenPoint& Q, std::uint8_t R,
                          std::uint8_t G, std::uint8_t B, TLineTrace& trace) {
  // As the tracing writer records a segment: memory that runs out ends the record, not the line.
  if (!trace.Full) {
    try {
      TSegmentTrace& segment = trace.Segments.emplace_back();
      segment.Curve = trace.Curve;
      segment.PPixel = P;
      segment.QPixel = Q;
    } catch (const std::bad_alloc&) {
      trace.Full = true;
    }
  }
  DrawLineTo(P, Q, TTracingWriter(image_, R, G, B, trace));
}

}  // namespace kestrune
