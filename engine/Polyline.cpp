#include <algorithm>

#include "engine/DrawState.h"

namespace kestrune {

// Projects both ends, maps them to pixels and joins them. A segment with an end outside the
// raster is left out whole by DrawLine.
void TDrawState::DrawSegment(const TPoint3D& P, const TPoint3D& Q, std::uint8_t R, std::uint8_t G,
                             std::uint8_t B) {
  const TPoint3D p = P;
  const TPoint3D q = Q;
  const auto [uP, vP] = Project(p);
  const auto [uQ, vQ] = Project(q);
  const TScreenPoint a{ScreenX(uP), ScreenY(vP)};
  const TScreenPoint b{ScreenX(uQ), ScreenY(vQ)};
  DrawLine(a, b, R, G, B);
}

// Count points give Count - 1 segments, drawn in order. A count larger than the buffer is held
// to the buffer.
void TDrawState::DrawPolyline(std::span<const TPoint3D> Points, std::uint16_t Count,
                              std::uint8_t R, std::uint8_t G, std::uint8_t B) {
  const std::size_t count = std::min<std::size_t>(Count, Points.size());
  if (count < 2) return;
  for (std::size_t i = 0; i + 1 < count; ++i) DrawSegment(Points[i], Points[i + 1], R, G, B);
}

}  // namespace kestrune
