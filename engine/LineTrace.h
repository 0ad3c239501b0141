#pragma once

// What the drawing engine can tell about the lines it draws: for each segment its ends in space,
// in the plane and in pixels, and whether the rasterizer drew it; for each pixel it wrote, the
// case, the step and the decision value. The walks that write the raster record these too when
// they are handed a trace (TDrawState's traced DrawLine, DrawSegment and DrawPolyline), in the same
// pass, so the explanation is always that of the picture drawn.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/Types.h"

namespace kestrune {

// The rasterizer's cases, in the order it tells them apart.
enum class TLineCase : std::uint8_t {
  Point,
  Down,
  Up,
  Horizontal,
  DiagonalDown,
  DiagonalUp,
  ShallowDown,
  SteepDown,
  ShallowUp,
  SteepUp,
};

// "point", "down", ..., "diagonal down", "steep up".
std::string_view LineCaseName(TLineCase lineCase);

// The rasterizer's acceptance tests, in the order it makes them: 0 <= P.x < W, 0 <= P.y < H,
// 0 <= Q.x < W, 0 <= Q.y < H. A line is left out at the first that fails.
enum class TAcceptanceTest : std::uint8_t { PColumn, PRow, QColumn, QRow };

// "p column", "p row", "q column", "q row".
std::string_view AcceptanceTestName(TAcceptanceTest test);

// One pixel as written. Step 0 is the first end, after the ends are ordered; each step after it
// moves the major coordinate once. In the four midpoint walks the first end has the starting
// decision value as DAfter and no DBefore; every later step has the value it tested (DBefore) and
// the value it left (DAfter). The straight cases have neither. A tie is a step whose tested value
// was exactly 0, where the minor coordinate stays put.
struct TPixelWrite {
  std::uint32_t Segment;  // index into TLineTrace::Segments
  std::int32_t Column, Row;
  std::int32_t Step;
  std::int32_t DBefore, DAfter;  // meaningful only where HasDBefore, HasDAfter
  TLineCase Case;
  bool HasDBefore, HasDAfter;
  bool Tie;
};

// One line handed to the rasterizer. A line drawn by DrawLine alone has only its pixel ends;
// one of a segment or polyline has everything from the point in space on.
struct TSegmentTrace {
  std::uint32_t Curve = 0;  // TLineTrace::Curve when the segment was drawn
  std::uint32_t Index = 0;  // in its polyline
  bool InSpace = false;     // whether P, Q and the plane points are known
  TPoint3D P, Q;
  double PU = 0, PV = 0, QU = 0, QV = 0;
  TScreenPoint PPixel, QPixel;  // as mapped, before the ends are ordered
  std::optional<TAcceptanceTest> LeftOutBecause;
  // Meaningful only when drawn: the case, and the ends in the order the walk drew them, from
  // DrawnP (its step 0) to DrawnQ.
  TLineCase Case = TLineCase::Point;
  TScreenPoint DrawnP, DrawnQ;
  std::uint32_t FirstPixel = 0;  // index into TLineTrace::Pixels of its step 0
};

// Segments and pixel writes in the order they happened. A write costs sizeof(TPixelWrite),
// 28 bytes; a segment sizeof(TSegmentTrace).
//
// Recording stops, and Full says so, at the write that would pass LargestPixelWrites, at the
// segment of a polyline that would pass LargestSegments, or when memory for the record runs out;
// the drawing goes on in full. The trace then holds a first part of the drawing, up to a write
// and not always to the end of a segment. Both limits are needed: a segment left out writes no
// pixel, so curves outside the raster would otherwise be recorded without end.
class TLineTrace {
 public:
  explicit TLineTrace(std::size_t largestPixelWrites = std::numeric_limits<std::size_t>::max(),
                      std::size_t largestSegments = std::numeric_limits<std::size_t>::max())
      : LargestPixelWrites(largestPixelWrites), LargestSegments(largestSegments) {}

  std::vector<TSegmentTrace> Segments;
  std::vector<TPixelWrite> Pixels;
  // Stamped on each segment recorded; whoever draws curves sets it.
  std::uint32_t Curve = 0;
  std::size_t LargestPixelWrites;
  std::size_t LargestSegments;
  bool Full = false;
};

}  // namespace kestrune
