#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/ArithmeticFault.h"
#include "engine/DrawState.h"
#include "tests/engine/TestRaster.h"

namespace kestrune {
namespace {

using testing::TWhiteCanvas;

// What drawing a chain leaves: the raster, and the fault that stopped it, if any.
struct TChainResult {
  std::vector<std::uint8_t> raster;
  std::optional<FaultKind> fault;
  friend bool operator==(const TChainResult&, const TChainResult&) = default;
};

template <typename Draw>
TChainResult DrawChain(const std::vector<TPoint3D>& points, Draw draw) {
  TWhiteCanvas canvas(60, 40);
  canvas.state.SetWindow(-3, 3, -2, 2);
  canvas.state.SetProjection(30, 20);
  TChainResult result;
  try {
    draw(canvas.state, points);
  } catch (const ArithmeticFault& fault) {
    result.fault = fault.Kind();
  }
  result.raster = canvas.image.Bytes();
  return result;
}

TChainResult ByPolyline(const std::vector<TPoint3D>& points) {
  return DrawChain(points, [](TDrawState& state, const std::vector<TPoint3D>& chain) {
    state.DrawPolyline(chain, static_cast<std::uint16_t>(chain.size()), 200, 0, 0);
  });
}

TChainResult BySegments(const std::vector<TPoint3D>& points) {
  return DrawChain(points, [](TDrawState& state, const std::vector<TPoint3D>& chain) {
    for (std::size_t i = 0; i + 1 < chain.size(); ++i)
      state.DrawSegment(chain[i], chain[i + 1], 200, 0, 0);
  });
}

// Points inside and around the window, with now and then one whose pixel does not fit in 32
// bits (invalid operation), whose projection overflows, or that is not a number at all.
std::vector<TPoint3D> RandomChain(std::mt19937& random, int length) {
  std::uniform_real_distribution<double> coordinate(-4, 4);
  std::uniform_int_distribution<int> kind(0, 40);
  const double huge = std::numeric_limits<double>::max();
  std::vector<TPoint3D> chain;
  for (int i = 0; i < length; ++i) {
    TPoint3D point{coordinate(random), coordinate(random), coordinate(random)};
    switch (kind(random)) {
      case 0:
        point.y = 1e12;
        break;
      case 1:
        point.x = huge, point.y = -huge;
        break;
      case 2:
        point.z = std::numeric_limits<double>::quiet_NaN();
        break;
      case 3:
        point.x = std::numeric_limits<double>::infinity();
        break;
      default:
        break;
    }
    chain.push_back(point);
  }
  return chain;
}

TEST(DrawPolyline, LeavesWhatItsSegmentsDrawnOneByOneLeave) {
  std::mt19937 random(11);
  int faults = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    const auto chain = RandomChain(random, 1 + trial % 30);
    const TChainResult expected = BySegments(chain);
    faults += expected.fault.has_value();
    ASSERT_EQ(ByPolyline(chain), expected) << "trial " << trial;
  }
  EXPECT_GT(faults, 300) << "too few chains fault to show that faults come at the same segment";
}

// One or two bad points of every kind at the chain's ends, where the order of the steps decides
// which fault comes first.
TEST(DrawPolyline, FaultsAtTheChainsEndsMatchDrawingSegmentBySegment) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double huge = std::numeric_limits<double>::max();
  const std::optional<TPoint3D> bad[] = {std::nullopt, TPoint3D{0, 1e12, 0},
                                         TPoint3D{huge, -huge, 0}, TPoint3D{0, 0, nan}};
  const std::vector<std::pair<std::size_t, std::size_t>> places{{0, 1}, {1, 2}, {4, 5}};
  for (const auto& [first, second] : places) {
    for (const auto& atFirst : bad) {
      for (const auto& atSecond : bad) {
        std::vector<TPoint3D> chain{{0, 0, 0},  {1, 1, 1},  {-1, 2, 0},
                                    {2, -1, 1}, {0, 1, -1}, {1, 0, 0}};
        if (atFirst) chain[first] = *atFirst;
        if (atSecond) chain[second] = *atSecond;
        EXPECT_EQ(ByPolyline(chain), BySegments(chain))
            << "bad points at " << first << " and " << second;
      }
    }
  }
}

}  // namespace
}  // namespace kestrune
