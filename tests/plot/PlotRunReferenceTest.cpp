#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <string>

#include "engine/Extended.h"
#include "plot/PlotRun.h"
#include "plot/SurfacePoint.h"
#include "tests/plot/RunCases.h"

namespace kestrune {
namespace {

using testing::RecordRun;
using testing::RunCases;
using testing::TRunCase;

// The run written the plain way, with nothing worked out once and reused: every point converts
// both parameters and takes all four sines and cosines afresh, and every segment projects and
// maps both of its ends through DrawSegment. The real run must leave exactly what this one
// leaves, whatever it keeps between points and curves, and make the same calls of its host in the
// same order.
void PlainRun(TDrawState& state, double Alfa, double Beta, TPlotHost& host) {
  host.ShowView();
  state.ClearImage(255, 255, 255);
  state.SetWindow(state.X1, state.X2, state.Y1, state.Y2);
  host.WindowSet();
  state.SetProjection(Alfa, Beta);
  state.PenR = 200, state.PenG = 0, state.PenB = 0;
  state.DFi = StoreReal((Extended(state.Fi2) - state.Fi1) * StepFactor);
  state.DPsi = StoreReal((Extended(state.Psi2) - state.Psi1) * StepFactor);
  const TReal48 radius = TReal48::FromDouble(3);

  auto fillAndDraw = [&](double& running, double lower, double upper, double step) {
    running = lower;
    std::size_t count = 0;
    do {
      state.Points[count] =
          SurfacePoint(radius, TReal48::FromDouble(state.Fi), TReal48::FromDouble(state.Psi));
      running = AddReal(running, step);
      ++count;
    } while (!(running > upper) && count < state.Points.size());
    for (std::size_t i = 0; i + 1 < count; ++i)
      state.DrawSegment(state.Points[i], state.Points[i + 1], state.PenR, state.PenG, state.PenB);
  };
  // Returns whether the family is over. The limit is read after events have run: a second run
  // started from there may have changed it.
  auto nextCurve = [&](double& fixed, const double& step, const double& upper, TFamily family) {
    const double before = fixed;
    fixed = AddReal(fixed, step);
    host.RepaintView();
    host.ProcessEvents();
    if (fixed > upper) return true;
    return fixed == before && host.FamilyStalled(family) == TStalledFamilyAction::EndFamily;
  };

  state.Fi = state.Fi1;
  do {
    fillAndDraw(state.Psi, state.Psi1, state.Psi2, state.DPsi);
  } while (!nextCurve(state.Fi, state.DFi, state.Fi2, TFamily::ConstantFi));

  state.PenR = 0, state.PenG = 200, state.PenB = 0;
  state.Psi = state.Psi1;
  do {
    fillAndDraw(state.Fi, state.Fi1, state.Fi2, state.DFi);
  } while (!nextCurve(state.Psi, state.DPsi, state.Psi2, TFamily::ConstantPsi));
}

class PlotRunAgainstPlainRun : public ::testing::TestWithParam<TRunCase> {};

TEST_P(PlotRunAgainstPlainRun, LeavesTheSameRasterStateAndCalls) {
  const auto expected = RecordRun(GetParam(), &PlainRun);
  const auto actual = RecordRun(GetParam(), &PlotRun);
  EXPECT_EQ(actual.outcome, expected.outcome);
  EXPECT_EQ(actual.hostCalls, expected.hostCalls);
  EXPECT_TRUE(actual.state == expected.state) << "drawing state differs";
  ASSERT_EQ(actual.raster.size(), expected.raster.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < actual.raster.size(); ++i)
    differing += actual.raster[i] != expected.raster[i];
  EXPECT_EQ(differing, 0u) << "raster bytes differ";
}

// "alfa -120 beta 30" becomes AlfaMinus120Beta30.
std::string TestName(const ::testing::TestParamInfo<TRunCase>& info) {
  std::string name;
  bool wordStart = true;
  for (const char c : info.param.name) {
    if (c == '-') {
      name += wordStart ? "Minus" : "";
    } else if (std::isalnum(static_cast<unsigned char>(c))) {
      name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
      wordStart = false;
      continue;
    }
    wordStart = true;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(EntrySets, PlotRunAgainstPlainRun, ::testing::ValuesIn(RunCases()),
                         TestName);

}  // namespace
}  // namespace kestrune
