#pragma once

#include <cstdint>

namespace kestrune {

// A point or vector in space.
struct TPoint3D {
  double x = 0;
  double y = 0;
  double z = 0;
};

// A pixel position. Row 0 is the top row; rows grow downwards.
struct TScreenPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;

  friend bool operator==(const TScreenPoint&, const TScreenPoint&) = default;
};

}  // namespace kestrune
