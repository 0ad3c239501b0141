/*
 * Checks the path from a 3D point to a pixel: SetProjection turns two angles into coefficients,
 * Project applies them to give u and v, and SetWindow fixes the scale and offset by which ScreenX
 * and ScreenY round u and v to a column and row. Arithmetic that cannot give a usable result
 * raises ArithmeticFault, and the tests check its kind as well as the values. The image size must
 * be set before the window, because the scale is derived from it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/ArithmeticFault.h"
#include "engine/DrawState.h"
#include "engine/PackedImage.h"

namespace kestrune {
namespace {

// image is declared before state because state is built on it and members are initialized in order
// of declaration.
struct TCanvas {
  TMemoryImage image;
  TDrawState state{image};
  TCanvas(int width = 500, int height = 500) { state.SetImageSize(width, height); }
};

// Runs `operation` and returns the kind of fault it raised; fails the test if none was raised.
template <typename Operation>
FaultKind FaultOf(Operation operation) {
  try {
    operation();
  } catch (const ArithmeticFault& fault) {
    return fault.Kind();
  }
  ADD_FAILURE() << "no fault raised";
  // Reached only after the failure is recorded; the value merely completes the function, so a
  // matching kind cannot make the test pass.
  return FaultKind::InvalidOperation;
}

// Angles in degrees and the coefficients expected for them. Uz has no column because it is 0 for
// all the rows.
struct TCoefficientRow {
  double alfa, beta;
  double ux, uy, vx, vy, vz;
};

class CoefficientTable : public ::testing::TestWithParam<TCoefficientRow> {};

TEST_P(CoefficientTable, MatchesTheReferenceValues) {
  const TCoefficientRow row = GetParam();
  TCanvas canvas;
  canvas.state.SetProjection(row.alfa, row.beta);
  const TDrawState& s = canvas.state;
  // The table gives four decimals, so the tolerance is half a unit of the last one.
  EXPECT_NEAR(s.Ux, row.ux, 5e-5);
  EXPECT_NEAR(s.Uy, row.uy, 5e-5);
  EXPECT_NEAR(s.Vx, row.vx, 5e-5);
  EXPECT_NEAR(s.Vy, row.vy, 5e-5);
  EXPECT_EQ(s.Uz, 0.0);
  EXPECT_NEAR(s.Vz, row.vz, 5e-5);
}

// The values agree with Ux = -sin Alfa, Uy = cos Alfa, Vx = -sin Beta cos Alfa, Vy = -sin Beta sin
// Alfa and Vz = cos Beta. For 30 and 20, Vx = -0.3420 * 0.8660 = -0.2962. Angles past a half turn
// check that the signs follow the quadrant.
INSTANTIATE_TEST_SUITE_P(
    Projection, CoefficientTable,
    ::testing::Values(TCoefficientRow{30, 20, -0.5000, 0.8660, -0.2962, -0.1710, 0.9397},
                      TCoefficientRow{45, 45, -0.7071, 0.7071, -0.5000, -0.5000, 0.7071},
                      TCoefficientRow{120, 20, -0.8660, -0.5000, 0.1710, -0.2962, 0.9397},
                      TCoefficientRow{180, 20, 0.0000, -1.0000, 0.3420, 0.0000, 0.9397},
                      TCoefficientRow{200, 20, 0.3420, -0.9397, 0.3214, 0.1170, 0.9397},
                      TCoefficientRow{300, 20, 0.8660, 0.5000, -0.1710, 0.2962, 0.9397}),
    [](const auto& info) {
      // Test names may not contain a point or a minus sign, so the angles are cut to whole
      // degrees; two rows must not share the same pair.
      return "Alfa" + std::to_string(int(info.param.alfa)) + "Beta" +
             std::to_string(int(info.param.beta));
    });

TEST(SetProjection, AnglesJustEitherSideOfAHalfTurnMatchTheHalfTurn) {
  TCanvas exact, below, above;
  exact.state.SetProjection(180, 20);
  // 0.0001 degree is about 1.75e-6 radian, which bounds how far a sine or cosine can move and lies
  // just inside the 2e-6 tolerance.
  below.state.SetProjection(179.9999, 20);
  above.state.SetProjection(180.0001, 20);
  for (const TDrawState* s : {&below.state, &above.state}) {
    EXPECT_NEAR(s->Ux, exact.state.Ux, 2e-6);
    EXPECT_NEAR(s->Uy, exact.state.Uy, 2e-6);
    EXPECT_NEAR(s->Vx, exact.state.Vx, 2e-6);
    EXPECT_NEAR(s->Vy, exact.state.Vy, 2e-6);
    EXPECT_NEAR(s->Vz, exact.state.Vz, 2e-6);
  }
}

TEST(SetProjection, ThreeQuarterTurnNegatesInsteadOfTurning) {
  TCanvas canvas;
  canvas.state.SetProjection(270, 20);
  const double sinBeta = std::sin(20 * M_PI / 180);
  EXPECT_NEAR(canvas.state.Ux, 1, 1e-12);
  EXPECT_NEAR(canvas.state.Uy, 0, 1e-12);
  EXPECT_NEAR(canvas.state.Vx, 0, 1e-12);
  EXPECT_NEAR(canvas.state.Vy, sinBeta, 1e-12);
}

// The sign of Beta does not reach Vx and Vy, although a plain sin Beta would flip both.
TEST(SetProjection, NegativeBetaGivesTheCoefficientsOfThePositiveOne) {
  TCanvas positive, negative;
  positive.state.SetProjection(30, 20);
  negative.state.SetProjection(30, -20);
  EXPECT_DOUBLE_EQ(negative.state.Ux, positive.state.Ux);
  EXPECT_DOUBLE_EQ(negative.state.Vx, positive.state.Vx);
  EXPECT_DOUBLE_EQ(negative.state.Vy, positive.state.Vy);
}

// With Alfa = 90, 1 - c^2 rounds below zero for exactly these whole Betas, given a 64-bit
// significand between stores.
TEST(SetProjection, KnifeEdgeBetasAtAQuarterTurn) {
  const std::set<int> faulting{14, 24, 30, 36, 41, 49, 54, 63, 66, 75, 77};
  std::set<int> faulted;
  for (int beta = 1; beta <= 89; ++beta) {
    TCanvas canvas;
    try {
      canvas.state.SetProjection(90, beta);
    } catch (const ArithmeticFault& fault) {
      EXPECT_EQ(fault.Kind(), FaultKind::InvalidOperation) << "Beta " << beta;
      faulted.insert(beta);
    }
  }
  // Comparing whole sets catches a Beta that should fault and does not as well as one that faults
  // unexpectedly.
  EXPECT_EQ(faulted, faulting);
}

struct TFaultCase {
  const char* name;
  double alfa, beta;
  FaultKind kind;
};

class ProjectionFaults : public ::testing::TestWithParam<TFaultCase> {};

TEST_P(ProjectionFaults, RaiseTheirKind) {
  const TFaultCase c = GetParam();
  TCanvas canvas;
  EXPECT_EQ(FaultOf([&] { canvas.state.SetProjection(c.alfa, c.beta); }), c.kind);
}

// TinyBeta is not zero, but in radians it is about 1.7e-310, whose reciprocal lies beyond the
// largest double, so the kind is overflow and not division by zero.
INSTANTIATE_TEST_SUITE_P(
    Projection, ProjectionFaults,
    ::testing::Values(TFaultCase{"AlfaZero", 0, 20, FaultKind::DivisionByZero},
                      TFaultCase{"BetaZero", 30, 0, FaultKind::DivisionByZero},
                      TFaultCase{"BothZero", 0, 0, FaultKind::DivisionByZero},
                      TFaultCase{"TinyBeta", 30, 1e-308, FaultKind::Overflow},
                      TFaultCase{"Alfa90Beta14", 90, 14, FaultKind::InvalidOperation}),
    [](const auto& info) { return info.param.name; });

TEST(SetWindow, DefaultWindowMapsTheCentreAndRadius) {
  TCanvas canvas;
  canvas.state.SetWindow(-3.5, 3.5, -3.5, 3.5);
  const TDrawState& s = canvas.state;
  EXPECT_EQ(s.ScaleX, 500.0 / 7);
  EXPECT_EQ(s.ScaleY, 500.0 / 7);
  EXPECT_EQ(s.OffsetX, 250);
  EXPECT_EQ(s.OffsetY, 250);
  EXPECT_EQ(s.ScreenX(0), 250);
  EXPECT_EQ(s.ScreenY(0), 250);
  // 250 + 3 * 500 / 7 = 464.29 gives column 464. Rows count downwards, so ScreenY(3) is 250 -
  // 214.29 = 35.71, rounded to 36.
  EXPECT_EQ(s.ScreenX(3), 464);
  EXPECT_EQ(s.ScreenY(3), 36);
  EXPECT_EQ(s.ScreenX(-3.5), 0);
  // The window's right edge maps to 500, one past the last column, 499.
  EXPECT_EQ(s.ScreenX(3.5), 500);
  EXPECT_EQ(s.ScreenY(3.5), 0);
  EXPECT_EQ(s.ScreenY(-3.5), 500);
}

TEST(ScreenMapping, RoundsTiesToEven) {
  TCanvas canvas;
  canvas.state.SetWindow(0, 500, 0, 500);  // one unit a pixel, rows counted from the top
  const TDrawState& s = canvas.state;
  const std::vector<std::pair<double, int>> columns{
      {12.5, 12}, {13.5, 14}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {12.49, 12}, {12.51, 13}};
  for (const auto& [u, column] : columns) EXPECT_EQ(s.ScreenX(u), column) << "u = " << u;
  EXPECT_EQ(s.ScreenY(487.5), 12);
  EXPECT_EQ(s.ScreenY(486.5), 14);
}

TEST(ScreenMapping, ResultsMustFitInThirtyTwoBits) {
  TCanvas canvas;
  canvas.state.SetWindow(0, 500, -500, 0);  // ScreenX(u) = u, ScreenY(v) = -v
  const TDrawState& s = canvas.state;
  EXPECT_EQ(s.ScreenX(2147483647.0), 2147483647);
  EXPECT_EQ(s.ScreenX(2147483646.5), 2147483646);
  EXPECT_EQ(s.ScreenX(-2147483648.0), -2147483648);
  EXPECT_EQ(s.ScreenX(-2147483648.5), -2147483648);  // the tie goes to the even end
  // The tie rounds to the even 2147483648, one more than 32 signed bits can hold. The limit
  // applies to the rounded result, so 2147483646.5 above still fits.
  EXPECT_EQ(FaultOf([&] { s.ScreenX(2147483647.5); }), FaultKind::InvalidOperation);
  EXPECT_EQ(FaultOf([&] { s.ScreenX(2147483648.0); }), FaultKind::InvalidOperation);
  EXPECT_EQ(FaultOf([&] { s.ScreenX(-2147483649.0); }), FaultKind::InvalidOperation);
  EXPECT_EQ(FaultOf([&] { s.ScreenX(1e300); }), FaultKind::InvalidOperation);
  EXPECT_EQ(s.ScreenY(-2147483647.0), 2147483647);
  // The row is -v = 2147483648, so the most negative v faults although the same u is a valid
  // column.
  EXPECT_EQ(FaultOf([&] { s.ScreenY(-2147483648.0); }), FaultKind::InvalidOperation);
}

TEST(SetWindow, FaultsStopAtTheFaultingStep) {
  {
    TCanvas canvas;
    EXPECT_EQ(FaultOf([&] { canvas.state.SetWindow(1, 1, 0, 1); }), FaultKind::DivisionByZero);
    // The fault comes before the quotient is stored, so the field keeps its starting zero.
    EXPECT_EQ(canvas.state.ScaleX, 0);
  }
  {
    TCanvas canvas;
    EXPECT_EQ(FaultOf([&] { canvas.state.SetWindow(0, 1, 2, 2); }), FaultKind::DivisionByZero);
    // ScaleX = 500 / (1 - 0) is stored before the division for y faults.
    EXPECT_EQ(canvas.state.ScaleX, 500) << "the step before the fault was done";
    EXPECT_EQ(canvas.state.OffsetX, 0) << "nothing after the fault was done";
  }
  {
    TCanvas canvas;  // 500 / 1e-320 is far beyond a double
    EXPECT_EQ(FaultOf([&] { canvas.state.SetWindow(0, 1e-320, 0, 1); }), FaultKind::Overflow);
  }
  {
    TCanvas canvas(0, 0);  // 0 / 0 on an empty raster
    EXPECT_EQ(FaultOf([&] { canvas.state.SetWindow(1, 1, 0, 1); }), FaultKind::InvalidOperation);
  }
}

TEST(Project, AppliesTheCoefficients) {
  TCanvas canvas;
  TDrawState& s = canvas.state;
  s.Ux = 1, s.Uy = 2, s.Uz = 3, s.Vx = -1, s.Vy = 0.5, s.Vz = 0.25;
  // The powers of ten give each coefficient its own digit: 1 + 20 + 300 = 321, so swapped
  // coefficients would show.
  const auto [u, v] = s.Project({1, 10, 100});
  EXPECT_EQ(u, 321);
  EXPECT_EQ(v, 1 * -1 + 10 * 0.5 + 100 * 0.25);
}

TEST(VectorHelpers, ComputeDifferenceDotAndNorm) {
  // The vector runs from the first point to the second: (4 - 1, 6 - 2, 3 - 3) = (3, 4, 0), whose
  // norm is 5.
  const TPoint3D d = MakeVector({1, 2, 3}, {4, 6, 3});
  EXPECT_EQ(d.x, 3);
  EXPECT_EQ(d.y, 4);
  EXPECT_EQ(d.z, 0);
  EXPECT_EQ(Dot({1, 2, 3}, {4, 5, 6}), 32);
  EXPECT_EQ(Norm(d), 5);
  // The squares are summed beyond the double range and rooted before they are stored.
  EXPECT_DOUBLE_EQ(Norm({3e200, 4e200, 0}), 5e200);
}

}  // namespace
}  // namespace kestrune
