#include "plot/SurfacePoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "engine/ArithmeticFault.h"

namespace kestrune {
namespace {

struct TRoundingRow {
  const char* name;
  double value;
  Extended expected;
};

void PrintTo(const TRoundingRow& row, std::ostream* out) { *out << row.name; }

class Real48Rounding : public ::testing::TestWithParam<TRoundingRow> {};

// The significand has 40 bits (a hidden 1 and 39 stored ones), so the last bit of a value near 1
// is worth 2^-39.
TEST_P(Real48Rounding, RoundsToFortyBitsWithTiesAwayFromZero) {
  const TRoundingRow& row = GetParam();
  EXPECT_EQ(TReal48::FromDouble(row.value).Value(), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    SurfacePoint, Real48Rounding,
    ::testing::Values(
        TRoundingRow{"Zero", 0.0, 0.0L}, TRoundingRow{"One", 1.0, 1.0L},
        TRoundingRow{"Three", 3.0, 3.0L}, TRoundingRow{"BelowHalfGoesDown", 1 + 0x1p-41, 1.0L},
        TRoundingRow{"TieGoesAwayFromZero", 1 + 0x1p-40, 1 + 0x1p-39L},
        TRoundingRow{"NegativeTieGoesAwayFromZero", -(1 + 0x1p-40), -(1 + 0x1p-39L)},
        TRoundingRow{"AboveHalfGoesUp", 1 + 0x1p-40 + 0x1p-52, 1 + 0x1p-39L},
        TRoundingRow{"CarryIntoTheExponent", 2 - 0x1p-41, 2.0L},
        // 6.28 = 0x1.91eb851eb851fp+2; the 40-bit significand is cut at eb8|51f..., below half.
        TRoundingRow{"DefaultUpperFi", 6.28, 0x1.91eb851eb8p+2L},
        TRoundingRow{"DefaultLowerPsi", -1.57, -0x1.91eb851eb8p+0L},
        TRoundingRow{"LargestValue", 0x1.fffffffffep126, 0x1.fffffffffep126L},
        TRoundingRow{"SmallestValue", 0x1p-128, 0x1p-128L},
        // Below the smallest value the type has nothing but zero; underflow is not a fault.
        TRoundingRow{"TooSmallBecomesZero", 0x1p-129, 0.0L},
        TRoundingRow{"SubnormalDoubleBecomesZero", 4.9e-324, 0.0L}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SurfacePoint, MagnitudesFromTwoToThe127Overflow) {
  for (const double value : {0x1p127, -0x1p127, 1.7015e38, 1e300,
                             // Half way between the largest value and 2^127 rounds up to 2^127.
                             0x1.ffffffffffp126}) {
    try {
      TReal48::FromDouble(value);
      ADD_FAILURE() << value << " did not overflow";
    } catch (const ArithmeticFault& fault) {
      EXPECT_EQ(fault.Kind(), FaultKind::Overflow) << value;
    }
  }
  EXPECT_NO_THROW(TReal48::FromDouble(1.7e38));
}

struct TSphereRow {
  const char* name;
  double fi, psi;
  double x, y, z;
};

void PrintTo(const TSphereRow& row, std::ostream* out) { *out << row.name; }

class SpherePoints : public ::testing::TestWithParam<TSphereRow> {};

TEST_P(SpherePoints, LieOnTheSphereOfRadiusThree) {
  const TSphereRow& row = GetParam();
  const TPoint3D p = SurfacePoint(TReal48::FromDouble(3), TReal48::FromDouble(row.fi),
                                  TReal48::FromDouble(row.psi));
  // The arguments are rounded to 40 bits, which moves them by up to about 1e-12.
  EXPECT_NEAR(p.x, row.x, 1e-11);
  EXPECT_NEAR(p.y, row.y, 1e-11);
  EXPECT_NEAR(p.z, row.z, 1e-11);
}

INSTANTIATE_TEST_SUITE_P(SurfacePoint, SpherePoints,
                         ::testing::Values(TSphereRow{"Origin", 0, 0, 0, 3, 0},
                                           TSphereRow{"QuarterTurnInFi", M_PI / 2, 0, 3, 0, 0},
                                           TSphereRow{"HalfTurnInFi", M_PI, 0, 0, -3, 0},
                                           TSphereRow{"NorthPole", 0, M_PI / 2, 0, 0, 3},
                                           TSphereRow{"SouthPole", 1, -M_PI / 2, 0, 0, -3},
                                           TSphereRow{"Between", M_PI / 6, M_PI / 3, 0.75,
                                                      0.75 * std::sqrt(3.0), 1.5 * std::sqrt(3.0)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SurfacePoint, UsesTheRoundedArguments) {
  // fi = 1 + 2^-40 is handed over as 1 + 2^-39: the point is that of the rounded value.
  const TPoint3D rounded = SurfacePoint(TReal48::FromDouble(3), TReal48::FromDouble(1 + 0x1p-40),
                                        TReal48::FromDouble(0));
  EXPECT_EQ(rounded.x, static_cast<double>(3 * std::sin(1 + 0x1p-39L)));
  EXPECT_NE(rounded.x, static_cast<double>(3 * std::sin(1 + 0x1p-40L)));
}

}  // namespace
}  // namespace kestrune
