/*
 * Tests line drawing by its visible result: a line is drawn on a fresh white canvas and the inked
 * pixels are read back as a list. Fixed cases pin exact pixel lists, colour byte order and the
 * treatment of ends at the raster's borders. Seeded random lines then check properties that hold
 * for whatever ends are drawn, so they need no expected lists.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "engine/DrawState.h"
#include "tests/engine/TestRaster.h"

namespace kestrune {
namespace {

using testing::InkedPixels;
using testing::PixelAt;
using testing::Sorted;
using testing::TRgb;
using testing::TWhiteCanvas;

// The canvas is new for each call, so the result holds the pixels of this one line. An empty list
// means nothing was drawn, which the border tests rely on.
std::vector<TScreenPoint> LinePixels(TScreenPoint p, TScreenPoint q, int width = 20,
                                     int height = 20) {
  TWhiteCanvas canvas(width, height);
  canvas.state.DrawLine(p, q, 200, 0, 0);
  return InkedPixels(canvas.image);
}

struct TLineCase {
  const char* name;
  TScreenPoint p, q;
  std::vector<TScreenPoint> pixels;
};

class LinePixelLists : public ::testing::TestWithParam<TLineCase> {};

TEST_P(LinePixelLists, PlotExactlyThesePixels) {
  const TLineCase& c = GetParam();
  // The cases list their pixels in order from one end to the other, so they are sorted to match
  // the order of the pixels read back.
  EXPECT_EQ(LinePixels(c.p, c.q), Sorted(c.pixels));
}

// A pixel takes the nearest minor coordinate: from (0,0) to (5,2) the ideal y at x = 1, 2, 3, 4 is
// 0.4, 0.8, 1.2, 1.6, giving 0, 1, 1, 2. On a tie the line keeps its current row: from (0,0) to
// (4,2) the ideal 0.5 and 1.5 stay at 0 and 1, which rounding halves to even would not give.
INSTANTIATE_TEST_SUITE_P(
    DrawLine, LinePixelLists,
    ::testing::Values(
        TLineCase{"ShallowDown", {0, 0}, {5, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        TLineCase{"ShallowDownTiesKeepY", {0, 0}, {4, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        TLineCase{"SteepDown", {0, 0}, {2, 5}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
        TLineCase{"SteepUp", {0, 5}, {2, 0}, {{0, 5}, {0, 4}, {1, 3}, {1, 2}, {2, 1}, {2, 0}}},
        TLineCase{"ShallowUp", {0, 5}, {5, 3}, {{0, 5}, {1, 5}, {2, 4}, {3, 4}, {4, 3}, {5, 3}}},
        TLineCase{"EndsSwapped", {5, 0}, {0, 2}, {{0, 2}, {1, 2}, {2, 1}, {3, 1}, {4, 0}, {5, 0}}},
        TLineCase{"Up", {3, 3}, {3, 0}, {{3, 3}, {3, 2}, {3, 1}, {3, 0}}},
        TLineCase{"Down", {3, 0}, {3, 3}, {{3, 0}, {3, 1}, {3, 2}, {3, 3}}},
        TLineCase{"DiagonalDown", {0, 0}, {4, 4}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        TLineCase{"DiagonalUp", {0, 4}, {4, 0}, {{0, 4}, {1, 3}, {2, 2}, {3, 1}, {4, 0}}},
        TLineCase{"Point", {2, 2}, {2, 2}, {{2, 2}}},
        TLineCase{"Horizontal",
                  {0, 1},
                  {6, 1},
                  {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}}),
    [](const auto& info) { return info.param.name; });

TEST(DrawLine, WritesTheColourAsBlueGreenRed) {
  TWhiteCanvas canvas(4, 4);
  canvas.state.DrawLine({0, 0}, {3, 0}, 10, 20, 30);
  EXPECT_EQ(PixelAt(canvas.image, 2, 0), (TRgb{10, 20, 30}));
  // Pixel 2 starts at byte 3 * 2 = 6, so byte 6 is its blue and byte 8 its red.
  EXPECT_EQ(canvas.image.ScanLine(0)[6], 30);
  EXPECT_EQ(canvas.image.ScanLine(0)[8], 10);
}

// One end moves across a border of a 500 by 500 raster while the other stays in the middle.
struct TBorderCase {
  const char* name;
  TScreenPoint end;
  bool drawn;
};

class BorderAcceptance : public ::testing::TestWithParam<TBorderCase> {};

// A line with one end outside is dropped whole, not clipped: from (-1,100) to the middle nearly
// all of the path lies inside, yet no pixel may appear. Both orders are tried because each end
// needs its own check.
TEST_P(BorderAcceptance, DrawsOnlyWhenBothEndsAreInside) {
  const TBorderCase& c = GetParam();
  const TScreenPoint middle{250, 250};
  EXPECT_EQ(!LinePixels(c.end, middle, 500, 500).empty(), c.drawn) << "end first";
  EXPECT_EQ(!LinePixels(middle, c.end, 500, 500).empty(), c.drawn) << "end second";
}

// Valid coordinates run from 0 to 499, so 500 is already outside. FarAway uses the extreme int
// values, for which a difference such as 250 - x would overflow; the ends have to be rejected
// before any such subtraction.
INSTANTIATE_TEST_SUITE_P(
    DrawLine, BorderAcceptance,
    ::testing::Values(TBorderCase{"LeftInside", {0, 100}, true},
                      TBorderCase{"LeftOutside", {-1, 100}, false},
                      TBorderCase{"RightInside", {499, 100}, true},
                      TBorderCase{"RightAtWidth", {500, 100}, false},
                      TBorderCase{"RightBeyond", {501, 100}, false},
                      TBorderCase{"TopInside", {100, 0}, true},
                      TBorderCase{"TopOutside", {100, -1}, false},
                      TBorderCase{"BottomInside", {100, 499}, true},
                      TBorderCase{"BottomAtHeight", {100, 500}, false},
                      TBorderCase{"BottomBeyond", {100, 501}, false},
                      TBorderCase{"FarAway", {-2147483647 - 1, 2147483647}, false}),
    [](const auto& info) { return info.param.name; });

// Properties every line must have, checked on random lines of a small raster.
TEST(DrawLine, RandomLinesKeepTheirInvariants) {
  constexpr int size = 64;
  // The fixed seed repeats the same lines on every run, and the trace below names the ends of a
  // failing one.
  std::mt19937 random(20261215);
  std::uniform_int_distribution<int> coordinate(0, size - 1);
  for (int line = 0; line < 2000; ++line) {
    const TScreenPoint p{coordinate(random), coordinate(random)};
    const TScreenPoint q{coordinate(random), coordinate(random)};
    SCOPED_TRACE(::testing::Message() << "(" << p.x << "," << p.y << ")-(" << q.x << "," << q.y
                                      << ")");
    const std::vector<TScreenPoint> pixels = LinePixels(p, q, size, size);

    auto plotted = [&](TScreenPoint point) {
      return std::find(pixels.begin(), pixels.end(), point) != pixels.end();
    };
    ASSERT_TRUE(plotted(p));
    ASSERT_TRUE(plotted(q));

    // One pixel for each step along the major axis, and each pixel next to the line's path.
    const int dx = std::abs(q.x - p.x), dy = std::abs(q.y - p.y);
    const bool xMajor = dx >= dy;
    // When both ends coincide the longer side is 0 and the count is 1, the single point.
    ASSERT_EQ(static_cast<int>(pixels.size()), std::max(dx, dy) + 1);
    std::vector<int> perStep(std::max(dx, dy) + 1, 0);
    for (const TScreenPoint& pixel : pixels) {
      const int step = xMajor ? std::abs(pixel.x - p.x) : std::abs(pixel.y - p.y);
      // Guards the index below: a pixel beyond the far end stops the test before it writes outside
      // perStep.
      ASSERT_LT(step, static_cast<int>(perStep.size()));
      ++perStep[step];
      // Distance from the ideal line, in minor-axis pixels, never reaches one half beyond rounding.
      const double t = std::max(dx, dy) == 0 ? 0.0 : double(step) / std::max(dx, dy);
      const double ideal = xMajor ? p.y + t * (q.y - p.y) : p.x + t * (q.x - p.x);
      const double actual = xMajor ? pixel.y : pixel.x;
      // An exact tie lies 0.5 away and is allowed; the small margin absorbs the rounding of t and
      // ideal in double.
      ASSERT_LE(std::abs(actual - ideal), 0.5 + 1e-9);
    }
    // One pixel in each step rules out a gap hidden by a doubled pixel elsewhere, which the total
    // count alone would miss.
    for (const int count : perStep) ASSERT_EQ(count, 1);

    // Mirroring the ends top to bottom mirrors the pixels.
    std::vector<TScreenPoint> mirrored;
    // Row y becomes 63 - y and is mapped back afterwards. This holds only if ties are settled
    // alike going up and down; always taking the smaller y on a tie would break it. Mapping back
    // changes the order, hence the sort before comparing.
    for (const TScreenPoint& pixel :
         LinePixels({p.x, size - 1 - p.y}, {q.x, size - 1 - q.y}, size, size))
      mirrored.push_back({pixel.x, size - 1 - pixel.y});
    ASSERT_EQ(Sorted(mirrored), pixels);
  }
}

}  // namespace
}  // namespace kestrune
