/*
 * Checks polyline and segment drawing by rendering onto a small blank raster and comparing the set
 * of inked pixels with one worked out by hand. Each test builds its own canvas, so no ink carries
 * over between cases. Points go either into the state's own buffer or into a separate vector, and
 * the cases cover short and oversized counts, ends off the raster, a full trace and an arithmetic
 * fault.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ArithmeticFault.h"
#include "engine/DrawState.h"
#include "engine/LineTrace.h"
#include "tests/engine/TestRaster.h"

namespace kestrune {
namespace {

using testing::InkedPixels;
using testing::Sorted;
using testing::TWhiteCanvas;

// A 100 by 100 raster on which the point (x, y, z) lands on pixel (round(x), round(y)).
struct TFlatCanvas : TWhiteCanvas {
  TFlatCanvas() : TWhiteCanvas(100, 100) {
    // The vertical window is negative because Vy = -1 turns y into -y, and the row calculation
    // negates it again: y = 20 gives -20, then row 20.
    state.SetWindow(0, 100, -100, 0);
    state.Ux = 1;
    state.Vy = -1;
  }
};

TEST(DrawPolyline, FewerThanTwoPointsDrawNothing) {
  for (const std::uint16_t count : {0, 1}) {
    TFlatCanvas canvas;
    canvas.state.Points[0] = {5, 5, 0};
    // A real second point, so a segment drawn by mistake would leave ink.
    canvas.state.Points[1] = {50, 50, 0};
    canvas.state.DrawPolyline(canvas.state.Points, count, 200, 0, 0);
    EXPECT_TRUE(InkedPixels(canvas.image).empty()) << count << " points";
  }
}

TEST(DrawPolyline, FiftyOnePointsDrawFiftySegments) {
  TFlatCanvas canvas;
  for (int i = 0; i < 51; ++i) canvas.state.Points[i] = {double(i), double(i % 2), 0};
  canvas.state.DrawPolyline(canvas.state.Points, 51, 0, 200, 0);
  // Each zig-zag segment is a two-pixel diagonal; 50 of them cover columns 0 to 50 once each.
  std::vector<TScreenPoint> expected;
  for (int i = 0; i < 51; ++i) expected.push_back({i, i % 2});
  // Neighbouring segments share an end pixel, which counts once: 51 pixels in all.
  EXPECT_EQ(InkedPixels(canvas.image), Sorted(expected));
}

TEST(DrawPolyline, CountIsHeldToTheBuffer) {
  TFlatCanvas canvas;
  std::vector<TPoint3D> points{{1, 1, 0}, {3, 1, 0}};
  // The vector holds two points, so only the segment over columns 1 to 3 may appear, whatever the
  // count says.
  canvas.state.DrawPolyline(points, 60000, 200, 0, 0);
  EXPECT_EQ(InkedPixels(canvas.image).size(), 3u);
}

TEST(DrawSegment, EndsOnOnePixelPlotThatPixel) {
  TFlatCanvas canvas;
  // Both ends round to (10, 20); the differing z values have no effect on this canvas.
  canvas.state.DrawSegment({10.2, 20.1, 7}, {9.8, 19.9, -3}, 200, 0, 0);
  EXPECT_EQ(InkedPixels(canvas.image), (std::vector<TScreenPoint>{{10, 20}}));
}

TEST(DrawPolyline, SegmentWithAnEndOffTheRasterIsLeftOutWhole) {
  TFlatCanvas canvas;
  canvas.state.Points[0] = {10, 5, 0};
  // This point ends two segments, so both vanish, without being clipped at column 0; only the
  // third is drawn.
  canvas.state.Points[1] = {-1, 5, 0};  // column -1
  canvas.state.Points[2] = {10, 8, 0};
  canvas.state.Points[3] = {13, 8, 0};
  canvas.state.DrawPolyline(canvas.state.Points, 4, 200, 0, 0);
  EXPECT_EQ(InkedPixels(canvas.image),
            (std::vector<TScreenPoint>{{10, 8}, {11, 8}, {12, 8}, {13, 8}}));
}

// Segments left out write no pixel, so the limit of pixel writes never ends their record; the
// limit of segments does, and the polyline still draws in full.
TEST(DrawPolyline, StopsRecordingAtTheTracesSegmentLimitAndDrawsOn) {
  TFlatCanvas canvas;
  for (int i = 0; i < 10; ++i) canvas.state.Points[i] = {-5.0 - i, 5, 0};  // all left of column 0
  canvas.state.Points[10] = {10, 8, 0};
  canvas.state.Points[11] = {13, 8, 0};
  TLineTrace trace(1000, 4);
  canvas.state.DrawPolyline(canvas.state.Points, 12, 200, 0, 0, trace);
  EXPECT_TRUE(trace.Full);
  ASSERT_EQ(trace.Segments.size(), 4u);
  for (const TSegmentTrace& segment : trace.Segments)
    EXPECT_EQ(segment.LeftOutBecause, TAcceptanceTest::PColumn);
  // Of the 11 segments only the last is drawn, long after the fourth filled the trace, so its
  // pixels go unrecorded.
  EXPECT_TRUE(trace.Pixels.empty());
  EXPECT_EQ(InkedPixels(canvas.image),
            (std::vector<TScreenPoint>{{10, 8}, {11, 8}, {12, 8}, {13, 8}}));
}

TEST(DrawPolyline, FaultStopsItWithEarlierSegmentsDrawn) {
  TFlatCanvas canvas;
  canvas.state.Points[0] = {1, 1, 0};
  canvas.state.Points[1] = {3, 1, 0};
  // Finite, but too large to round to a pixel integer, so it raises a fault, where column -1
  // merely skips the segment.
  canvas.state.Points[2] = {1e300, 1, 0};
  canvas.state.Points[3] = {5, 5, 0};
  try {
    canvas.state.DrawPolyline(canvas.state.Points, 4, 200, 0, 0);
    FAIL() << "no fault";
  } catch (const ArithmeticFault& fault) {
    EXPECT_EQ(fault.Kind(), FaultKind::InvalidOperation);
  }
  EXPECT_EQ(InkedPixels(canvas.image), (std::vector<TScreenPoint>{{1, 1}, {2, 1}, {3, 1}}));
}

}  // namespace
}  // namespace kestrune
