#include "plot/RunWords.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/ArithmeticFault.h"
#include "plot/RunReplay.h"
#include "plot/RunTrace.h"
#include "plot/SurfacePoint.h"
#include "tests/engine/TestRaster.h"

namespace kestrune {
namespace {

using testing::TWhiteCanvas;

// On a 10 by 10 raster, red curve 1 (fi = 0.5) draws (0,0)-(4,2), a shallow walk with two ties,
// then (4,2)-(12,2), left out; green curve 1 (psi = -0.25) draws (0,0)-(2,5), a steep walk, and
// (5,0)-(0,2), drawn from Q to P. Events: 5 + 1 + 6 + 6.
struct TWalks {
  TWhiteCanvas canvas{10, 10};
  TRunTrace trace;

  TWalks() {
    trace.Runs.push_back({.ClearedAfter = 0, .Fault = std::nullopt, .Families = {}});
    trace.Curves.push_back({TFamily::ConstantFi, 0, 0.5, 255, 0, 0, 0, {}});
    trace.Curves.push_back({TFamily::ConstantPsi, 0, -0.25, 0, 255, 0, 0, {}});
    trace.Lines.Curve = 0;
    canvas.state.DrawLine({0, 0}, {4, 2}, 255, 0, 0, trace.Lines);
    canvas.state.DrawLine({4, 2}, {12, 2}, 255, 0, 0, trace.Lines);
    trace.Lines.Curve = 1;
    canvas.state.DrawLine({0, 0}, {2, 5}, 0, 255, 0, trace.Lines);
    canvas.state.DrawLine({5, 0}, {0, 2}, 0, 255, 0, trace.Lines);
    trace.Lines.Segments[1].Index = 1;
    trace.Lines.Segments[3].Index = 1;
  }

  std::vector<std::string> StepAt(std::size_t position) const {
    TRunReplay replay(trace, 10, 10);
    replay.Seek(position);
    return ReplayStepLines(replay);
  }
};

// The walks by hand. (0,0)-(4,2): dx = 4, dy = 2, d starts at 2*2 - 4 = 0; each step tests d and
// adds 2*dy = 4 where it is not above 0 (the row stays), else 2*(dy - dx) = -4 and the row moves.
// (0,0)-(2,5): d starts at 2*2 - 5 = -1 and gains 4 where the column stays, else -6.
// (5,0)-(0,2) is walked from (0,2): dx = 5, m = 2, d starts at 4 - 5 = -1, +4 or -6.
TEST(RunWords, ReplayStepsOfTheWalks) {
  const TWalks walks;
  struct TStep {
    std::size_t position;
    std::vector<std::string> lines;
  };
  // Whole step texts: where d starts, what it adds, what it is, and the walk's start named.
  const std::vector<TStep> steps{
      {1,
       {"event 1 of 18", "red curve 1 of 1, fi = 0.5, segment 1 of 2",
        "shallow down: dx = 4, dy = 2",
        "drawn from P (0, 0) to Q (4, 2), left to right, going down",
        "d starts at 2·dy - dx = 2·2 - 4 = 0",
        "each step adds 2·dy = 2·2 = 4 where the row stays, 2·(dy - dx) = 2·(2 - 4) = -4 where "
        "it moves",
        "d is 2·dx times how far, in rows, the line between the end pixels' centres passes below "
        "the "
        "midpoint of the two pixels a step chooses from: where d > 0 the row moves down",
        "step 0 of 4, the first end, P (0, 0): d starts at 0"}},
      {14,
       {"event 14 of 18", "green curve 1 of 1, psi = -0.25, segment 2 of 2",
        "shallow up: dx = 5, dy = -2", "drawn from Q (0, 2) to P (5, 0), left to right, going up",
        "with m = -dy = 2, d starts at 2·m - dx = 2·2 - 5 = -1",
        "each step adds 2·m = 2·2 = 4 where the row stays, 2·(m - dx) = 2·(2 - 5) = -6 where it "
        "moves",
        "d is 2·dx times how far, in rows, the line between the end pixels' centres passes above "
        "the "
        "midpoint of the two pixels a step chooses from: where d > 0 the row moves up",
        "step 1 of 5 to (1, 2): d = -1, not above 0: the row stays; d adds 2·m = 4 and becomes "
        "3"}},
      {6,
       {"event 6 of 18", "red curve 1 of 1, fi = 0.5, segment 2 of 2",
        "left out whole: Q.x = 12 fails 0 <= Q.x < 10; lines are never clipped"}},
      {0, {"event 0 of 18", "nothing drawn yet: the raster is white"}},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.position);
    EXPECT_EQ(walks.StepAt(step.position), step.lines);
  }
  // The step lines alone, which say which increment each step added.
  const std::vector<std::pair<std::size_t, std::string>> stepLines{
      {2,
       "step 1 of 4 to (1, 0): a tie: d = 0, and the walk keeps the row; d adds 2·dy = 4 and "
       "becomes 4"},
      {3,
       "step 2 of 4 to (2, 1): d = 4, above 0: the row moves; d adds 2·(dy - dx) = -4 and "
       "becomes 0"},
      {7, "step 0 of 5, the first end, P (0, 0): d starts at -1"},
      {8,
       "step 1 of 5 to (0, 1): d = -1, not above 0: the column stays; d adds 2·dx = 4 and "
       "becomes 3"},
      {9,
       "step 2 of 5 to (1, 2): d = 3, above 0: the column moves; d adds 2·(dx - dy) = -6 and "
       "becomes -3"},
      {13, "step 0 of 5, the first end, Q (0, 2): d starts at -1"},
  };
  for (const auto& [position, line] : stepLines) {
    SCOPED_TRACE(position);
    EXPECT_EQ(walks.StepAt(position).back(), line);
  }
}

// Each line of a step says which fact it states, and the lines are ReplayStepLines' own: a walked
// segment's case, formula and step, a left-out one's acceptance test, and a fault's end.
TEST(RunWords, EachStepLineHasItsRole) {
  TWalks walks;
  walks.trace.Runs[0].Fault = TRunFault{FaultKind::Overflow, TFaultPlace::CurveSegments, 1, 2, {}};
  using enum TStepLineRole;
  const std::vector<std::pair<std::size_t, std::vector<TStepLineRole>>> cases{
      {1, {Event, Segment, Case, Case, Formula, Formula, Formula, Step}},
      {6, {Event, Segment, Step}},
      {0, {Event, Step}},
      {18, {Event, Segment, Case, Case, Formula, Formula, Formula, Step, End}},
  };
  for (const auto& [position, roles] : cases) {
    SCOPED_TRACE(position);
    TRunReplay replay(walks.trace, 10, 10);
    replay.Seek(position);
    const std::vector<TStepLine> lines = ReplayStepRoleLines(replay);
    std::vector<TStepLineRole> got;
    std::vector<std::string> texts;
    for (const TStepLine& line : lines) {
      got.push_back(line.Role);
      texts.push_back(line.Text);
    }
    EXPECT_EQ(got, roles);
    EXPECT_EQ(texts, walks.StepAt(position));
  }
  EXPECT_EQ(StepLineRoleName(Formula), "formula");
  EXPECT_EQ(StepLineRoleName(Rounding), "rounding");
}

// One line on its own on a 10 by 10 raster, as a red curve: the step text at `position`.
std::vector<std::string> StepOfLine(TScreenPoint p, TScreenPoint q, std::size_t position) {
  TWhiteCanvas canvas(10, 10);
  TRunTrace trace;
  trace.Runs.push_back({.ClearedAfter = 0, .Fault = std::nullopt});
  trace.Curves.push_back({TFamily::ConstantFi, 0, 0.5, 255, 0, 0, 0, {}});
  canvas.state.DrawLine(p, q, 255, 0, 0, trace.Lines);
  TRunReplay replay(trace, 10, 10);
  replay.Seek(position);
  return ReplayStepLines(replay);
}

// Steep up tests d the other way: (0,4)-(2,0) has dx = 2, M = 4, d starts at 4 - 2·2 = 0 and adds
// -2·dx = -4 where the column stays (d >= 0), 2·(M - dx) = 4 where it moves (d < 0): steps
// 0, -4 (moves), 0, -4 (moves), a tie at steps 1 and 3.
TEST(RunWords, TheSteepUpWalkFlipsItsTest) {
  const std::vector<std::string> start = StepOfLine({0, 4}, {2, 0}, 1);
  EXPECT_EQ(
      std::vector<std::string>(start.begin() + 2, start.end()),
      (std::vector<std::string>{
          "steep up: dx = 2, dy = -4", "drawn from P (0, 4) to Q (2, 0), left to right, going up",
          "with M = -dy = 4, d starts at M - 2·dx = 4 - 2·2 = 0",
          "each step adds -2·dx = -2·2 = -4 where the column stays, 2·(M - dx) = 2·(4 - 2) = "
          "4 where it moves",
          "d is 2·M times how far, in columns, the line between the end pixels' centres passes "
          "left of "
          "the midpoint of the two pixels a step chooses from: where d < 0 the column moves",
          "the test is flipped only in this walk, steep down mirrored top to bottom: a line "
          "right of the midpoint makes d negative here",
          "step 0 of 4, the first end, P (0, 4): d starts at 0"}));
  EXPECT_EQ(StepOfLine({0, 4}, {2, 0}, 2).back(),
            "step 1 of 4 to (0, 3): a tie: d = 0, and the walk keeps the column; d adds -2·dx = "
            "-4 and becomes -4");
  EXPECT_EQ(StepOfLine({0, 4}, {2, 0}, 3).back(),
            "step 2 of 4 to (1, 2): d = -4, below 0: the column moves; d adds 2·(M - dx) = 4 and "
            "becomes 0");
  // Drawn right to left, the walk starts at Q; (0,5)-(2,0) given backwards: M = 5, d starts at 1.
  EXPECT_EQ(StepOfLine({2, 0}, {0, 5}, 1).back(),
            "step 0 of 5, the first end, Q (0, 5): d starts at 1");
  EXPECT_EQ(StepOfLine({2, 0}, {0, 5}, 2).back(),
            "step 1 of 5 to (0, 4): d = 1, not below 0: the column stays; d adds -2·dx = -4 and "
            "becomes -3");
}

// The direction in words for the cases without a decision value.
TEST(RunWords, TheWalksDirectionInWords) {
  const std::vector<std::tuple<TScreenPoint, TScreenPoint, std::string>> cases{
      {{2, 2}, {2, 2}, "drawn at P (2, 2) alone: both ends are the one pixel"},
      {{3, 0}, {3, 3}, "drawn from P (3, 0) to Q (3, 3), top to bottom"},
      {{3, 3}, {3, 0}, "drawn from P (3, 3) to Q (3, 0), bottom to top"},
      {{6, 1}, {0, 1}, "drawn from Q (0, 1) to P (6, 1), left to right"},
      {{4, 4}, {0, 0}, "drawn from Q (0, 0) to P (4, 4), left to right, going down"},
      {{0, 4}, {4, 0}, "drawn from P (0, 4) to Q (4, 0), left to right, going up"},
  };
  for (const auto& [p, q, line] : cases) {
    SCOPED_TRACE(line);
    const std::vector<std::string> lines = StepOfLine(p, q, 1);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], line);
  }
}

TEST(RunWords, WhoWroteAPixel) {
  const TWalks walks;
  const std::string red = "red curve 1 of 1, fi = 0.5, segment 1 of 2:";
  struct TCase {
    TScreenPoint pixel;
    std::size_t shown;
    std::vector<TWordLine> lines;
  };
  const std::vector<TCase> cases{
      {{1, 0},
       SIZE_MAX,
       {{"written once:"},
        {"event 2 of 18, " + red, 2},
        {"shallow down, step 1 of 4, d = 0 then 4, a tie: d = 0, and the walk keeps the row", 2}}},
      // (1,2) is the steep walk's step 2 (event 9) and the shallow-up walk's step 1 (event 14).
      {{1, 2},
       SIZE_MAX,
       {{"written 2 times, in order:"},
        {"event 9 of 18, green curve 1 of 1, psi = -0.25, segment 1 of 2:", 9},
        {"steep down, step 2 of 5, d = 3 then -3", 9},
        {"event 14 of 18, green curve 1 of 1, psi = -0.25, segment 2 of 2:", 14},
        {"shallow up, step 1 of 5, d = -1 then 3", 14}}},
      {{0, 0},
       1,
       {{"as the replay shows it, after 1 of 17 pixel writes:"},
        {"written once:"},
        {"event 1 of 18, " + red, 1},
        {"shallow down, step 0 of 4, d starts at 0", 1}}},
      {{4, 2},
       3,
       {{"as the replay shows it, after 3 of 17 pixel writes:"},
        {"no line has touched this pixel yet"}}},
      {{9, 9}, SIZE_MAX, {{"no line touched this pixel"}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pixel.x << ", " << c.pixel.y);
    EXPECT_EQ(PixelWordLines(walks.trace, c.pixel, c.shown), c.lines);
  }
  // The event beside each write is the replay's position just after it.
  const TRunReplay replay(walks.trace, 10, 10);
  EXPECT_EQ(walks.trace.Events(), replay.Steps());
  for (std::size_t write = 0; write < walks.trace.Lines.Pixels.size(); ++write)
    EXPECT_EQ(walks.trace.EventOfWrite(write), replay.PositionAfterWrite(write)) << write;
}

// A pixel written more often than the readout lists: the first writes in order, then how many
// more, then the last, whose colour it shows. Eleven points to (5,5) on the way to (9, 5 ± 4).
TEST(RunWords, APixelWrittenManyTimes) {
  TWhiteCanvas canvas(10, 10);
  TRunTrace trace;
  trace.Runs.push_back({.ClearedAfter = 0, .Fault = std::nullopt});
  trace.Curves.push_back({TFamily::ConstantFi, 0, 0.5, 255, 0, 0, 0, {}});
  for (int k = 0; k < 11; ++k) {
    canvas.state.DrawLine({5, 5}, {9, 1 + k % 9}, 255, 0, 0, trace.Lines);
    trace.Lines.Segments.back().Index = static_cast<std::uint32_t>(k);
  }
  const std::vector<TWordLine> lines = PixelWordLines(trace, {5, 5}, SIZE_MAX);
  ASSERT_EQ(lines.size(), 1 + 2 * ListedPixelWrites + 1);
  EXPECT_EQ(lines.front().Text, "written 11 times, in order:");
  EXPECT_EQ(lines[1 + 2 * (ListedPixelWrites - 1)], TWordLine{"and 3 more, then the last:"});
  const std::size_t last = trace.Lines.Pixels.size() - 5;  // step 0 of the last segment of five
  EXPECT_EQ(lines.back().Event, last + 1);
  EXPECT_EQ(lines[lines.size() - 2].Text, "event " + std::to_string(last + 1) + " of " +
                                              std::to_string(trace.Lines.Pixels.size()) +
                                              ", red curve 1 of 1, fi = 0.5, segment 11 of 11:");
  // The first seven writes are the seven segments' step 0, five pixels apart.
  for (std::size_t k = 0; k + 1 < ListedPixelWrites; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(lines[1 + 2 * k].Event, 5 * k + 1);
    EXPECT_EQ(lines[2 + 2 * k].Event, 5 * k + 1);
  }
}

TEST(RunWords, FaultsEndTheLastStep) {
  TWalks walks;
  walks.trace.Runs[0].Fault = TRunFault{FaultKind::Overflow, TFaultPlace::CurveSegments, 1, 2, {}};
  const std::vector<std::string> last = walks.StepAt(18);
  ASSERT_GE(last.size(), 2u);
  EXPECT_EQ(last.back(),
            "then the run stopped working out the ends of segment 3 of green curve 1: Floating "
            "point overflow.");
  struct TCase {
    TRunFault fault;
    std::string line;
  };
  const std::vector<TCase> cases{
      {{FaultKind::DivisionByZero, TFaultPlace::BeforeCurves, 0, 0, {}},
       "the run stopped before its first curve: Floating point division by zero."},
      {{FaultKind::InvalidOperation, TFaultPlace::CurvePoints, 0, 0, {}},
       "then the run stopped working out the points of red curve 1: Invalid floating point "
       "operation."},
      {{FaultKind::Overflow, TFaultPlace::Unrecorded, 0, 0, {}},
       "then the run stopped, after the trace was cut: Floating point overflow."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(StopLine(walks.trace, c.fault), c.line);
  }
  // The renderer's.
  EXPECT_EQ(StalledFamilyLine(TFamily::ConstantPsi),
            "the curves of constant psi stopped because their parameter psi does not advance");
  EXPECT_EQ(FaultLine(FaultKind::DivisionByZero), "Floating point division by zero.");
  EXPECT_EQ(TraceCutLine(5'000'000),
            "the run was stopped when its trace reached 5000000 pixel writes");
  EXPECT_EQ(FaultedFramesLine(3, 72), "3 of 72 frames stopped at an arithmetic fault");
}

// Each checking helper raises its fault with the site it was given, and the words name the step,
// the operation and its operands. 2^-64 = 5.42101e-20; 3e9 is beyond 2147483647; -2e38 and 2e308
// are beyond the 6-byte real and the double, the latter only held at extended precision.
constexpr TFaultSite RootSite{TRunStep::Projection, "Ux = -sqrt(1 - c1^2) c3", "1 - c1^2"};
constexpr TFaultSite CosineSite{TRunStep::Projection, "c1 = p.q / |p| / |q|", "p.q", "|p|"};
constexpr TFaultSite AdvanceSite{TRunStep::Advancing, "Fi + DFi", "Fi", "DFi"};
constexpr TFaultSite StepSite{TRunStep::RunSteps, "DFi = (Fi2 - Fi1) 0.02"};
constexpr TFaultSite FiSite{TRunStep::CurvePoints, "fi"};

TEST(RunWords, FaultsSayTheStepTheOperationAndItsOperands) {
  const Extended tiny = Extended(1) / 65536 / 65536 / 65536 / 65536;
  struct TCase {
    const char* name;
    std::function<void()> raise;
    std::string line;
  };
  const std::vector<TCase> cases{
      {"a square root below zero", [&] { SquareRoot(-tiny, RootSite); },
       "in the projection: Ux = -sqrt(1 - c1^2) c3 with 1 - c1^2 = -5.42101e-20 below zero"},
      {"0 / 0", [] { Divide(0, 0, CosineSite); },
       "in the projection: c1 = p.q / |p| / |q| with |p| = 0 divided into p.q = 0"},
      {"a sum beyond the doubles", [] { AddReal(1.7e308, 1e307, AdvanceSite); },
       "in advancing a parameter: Fi + DFi = 1.7e+308 + 1e+307 beyond the range of a double"},
      {"a value beyond the doubles", [] { StoreReal(Extended(1e308) * 2, StepSite); },
       "in working out the steps: DFi = (Fi2 - Fi1) 0.02 = 2e+308 beyond the range of a double"},
      {"not a number",
       [] { StoreReal(Extended(0) * std::numeric_limits<double>::infinity(), StepSite); },
       "in working out the steps: DFi = (Fi2 - Fi1) 0.02 is not a number"},
      {"a row beyond 32 bits", [] { RoundToInt32(Extended(-3e9), QEnd.Row); },
       "in mapping a segment's end to a pixel: Q's row OffsetY - ScaleY v = -3e+09 does not fit "
       "32 bits (-2147483648 to 2147483647)"},
      {"beyond the 6-byte real", [] { TReal48::FromDouble(-2e38, FiSite); },
       "in a curve's points: fi = -2e+38 beyond the range of the 6-byte real (which holds "
       "magnitudes below 2^127 = 1.70141e+38)"},
      {"an unnamed site", [] { Divide(1, 0); }, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.raise();
      ADD_FAILURE() << "no fault";
    } catch (const ArithmeticFault& fault) {
      EXPECT_EQ(FaultWhyLine({fault.Kind(), TFaultPlace::BeforeCurves, 0, 0, fault.Why()}), c.line);
    }
  }
}

// After a fault in a family, its count is the run's own sums, not the curves reached: from 0 by
// the default step 0.12560000000000002 to 6.28 gives 50 values; a negative step one; a step of 0,
// or one too small to move 1e16 (whose neighbours are 2 apart), never ends.
TEST(RunWords, AFaultedFamilyIsCountedAsTheRunWouldHaveDrawnIt) {
  struct TCase {
    TFamilyRange range;
    std::string name;
  };
  const std::vector<TCase> cases{
      {{0, 6.28, 0.12560000000000002},
       "red curve 1 of 50 (the run stopped in curve 1), fi = 0.5, segment 1 of 2"},
      {{1, 0, -0.02}, "red curve 1 of 1 (the run stopped in curve 1), fi = 0.5, segment 1 of 2"},
      {{0.5, 0.5, 0},
       "red curve 1 of a family that never ends (the run stopped in curve 1), fi = 0.5, segment 1 "
       "of 2"},
      {{1e16, 1e16 + 2, 0.04},
       "red curve 1 of a family that never ends (the run stopped in curve 1), fi = 0.5, segment 1 "
       "of 2"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TWalks walks;
    walks.trace.Runs[0].Families[0] = c.range;
    walks.trace.Runs[0].Fault = TRunFault{FaultKind::Overflow, TFaultPlace::CurvePoints, 0, 0, {}};
    EXPECT_EQ(SegmentName(walks.trace, walks.trace.Lines.Segments[0]), c.name);
    // The other family's count is the curves it drew.
    EXPECT_EQ(SegmentName(walks.trace, walks.trace.Lines.Segments[2]),
              "green curve 1 of 1, psi = -0.25, segment 1 of 2");
  }
  // Without a fault the count is the curves drawn.
  TWalks walks;
  walks.trace.Runs[0].Families[0] = TFamilyRange{0, 6.28, 0.12560000000000002};
  EXPECT_EQ(SegmentName(walks.trace, walks.trace.Lines.Segments[0]),
            "red curve 1 of 1, fi = 0.5, segment 1 of 2");
}

// The default window, -3.5 to 3.5 both ways on 500 by 500: 500/7 pixels a unit, offsets 250, so
// a pixel is 0.014 wide and its plane point is written with three decimals. u = x and v = y.
// (0, 0, 0.25) maps to (250, 250); (3, 3, 0) to 3*500/7 + 250 = 464.2857... and 250 - 214.2857...
// = 35.7142..., pixels (464, 36): a diagonal up, dx = 214, dy = -214.
TEST(RunWords, EndsInSpaceAndThePlaneReadout) {
  TWhiteCanvas canvas(500, 500);
  canvas.state.SetWindow(-3.5, 3.5, -3.5, 3.5);
  canvas.state.Ux = 1;
  canvas.state.Vy = 1;
  TRunTrace trace;
  trace.Runs.push_back({.ClearedAfter = 0, .Fault = std::nullopt, .Families = {}});
  trace.Curves.push_back({TFamily::ConstantFi, 0, 0.5, 255, 0, 0, 0, canvas.state.Mapping()});
  canvas.state.DrawSegment({0, 0, 0.25}, {3, 3, 0}, 255, 0, 0, trace.Lines);

  TRunReplay replay(trace, 500, 500);
  replay.Seek(215);
  EXPECT_EQ(ReplayStepLines(replay),
            (std::vector<std::string>{
                "event 215 of 215", "red curve 1 of 1, fi = 0.5, segment 1 of 1",
                "P = (0, 0, 0.25), (u, v) = (0, 0), pixel (250, 250) from (250, 250)",
                "Q = (3, 3, 0), (u, v) = (3, 3), pixel (464, 36) from (464.286, 35.7143)",
                "rounding moved P 0 px and Q 0.404061 px; the walk follows the line between their "
                "pixels' centres",
                "diagonal up: dx = 214, dy = -214",
                "drawn from P (250, 250) to Q (464, 36), left to right, going up",
                "step 214 of 214 to (464, 36)"}));

  struct TCase {
    TScreenPoint pixel;
    std::string line;
  };
  // An even pixel takes both ends of its range, an odd one neither; the row's axis runs upwards.
  const std::vector<TCase> cases{
      {{250, 250}, "x = 0.000 in [-0.007, 0.007]   y = 0.000 in [-0.007, 0.007]"},
      {{464, 36}, "x = 2.996 in [2.989, 3.003]   y = 2.996 in [2.989, 3.003]"},
      {{251, 249}, "x = 0.014 in (0.007, 0.021)   y = 0.014 in (0.007, 0.021)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(PlaneRangeLine(c.pixel, canvas.state.Mapping()), c.line);
  }
  EXPECT_EQ(PixelColourLine({464, 36}, 255, 0, 0), "column 464, row 36   red 255, green 0, blue 0");
  EXPECT_EQ(PlaneParityLine({251, 250}),
            "odd column ( ), even row [ ]: halves round to the even pixel");
  EXPECT_EQ(PlaneParityLine({-2, -1}),
            "even column [ ], odd row ( ): halves round to the even pixel");

  // Every digit on demand: the unrounded end as stored, and the plane range as the doubles hold
  // it, where 1.5 / (500/7) is not 0.021.
  const std::vector<std::string> digits = ReplayStepLines(replay, TNumberStyle::AllDigits);
  ASSERT_GE(digits.size(), 4u);
  EXPECT_EQ(digits[3],
            "Q = (3, 3, 0), (u, v) = (3, 3), pixel (464, 36) from (464.2857142857143, "
            "35.71428571428571)");
  EXPECT_EQ(PlaneRangeLine({251, 249}, canvas.state.Mapping(), TNumberStyle::AllDigits),
            "x = 0.014 in (0.007, 0.020999999999999998)   y = 0.014 in (0.007, "
            "0.020999999999999998)");

  // 8 pixels a unit, offsets 0 and 80: a pixel is 0.125 wide, written with two decimals, and
  // pixel 1 stands for 0.125 exactly, a half that goes away from zero.
  const TWindowMapping eighths{.ScaleX = 8, .OffsetX = 0, .ScaleY = 8, .OffsetY = 80};
  EXPECT_EQ(PlaneRangeLine({1, 79}, eighths),
            "x = 0.13 in (0.06, 0.19)   y = 0.13 in (0.06, 0.19)");
  EXPECT_EQ(PlaneRangeLine({-1, 81}, eighths),
            "x = -0.13 in (-0.19, -0.06)   y = -0.13 in (-0.19, -0.06)");
}

// Six significant digits, halves away from zero and a zero without its sign, as the readout has
// always written them.
TEST(RunWords, ExplanationNumbers) {
  const std::vector<std::pair<double, std::string>> cases{
      {0.5, "0.5"},   {-0.25, "-0.25"},         {1.0 / 3, "0.333333"},  {123456.5, "123457"},
      {1e6, "1e+06"}, {1234567, "1.23457e+06"}, {0.0001, "0.0001"},     {0.00001, "1e-05"},
      {-0.0, "0"},    {999999.5, "1e+06"},      {2.5e-310, "2.5e-310"}, {1e21, "1e+21"},
  };
  for (const auto& [value, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ExplanationNumber(value), text);
  }
}

// Every digit: the shortest text that reads back to the double, as the trace's CSV writes it,
// still with a zero unsigned.
TEST(RunWords, ExplanationNumbersWithAllDigits) {
  const std::vector<std::pair<double, std::string>> cases{
      {-2.999999048795503, "-2.999999048795503"},
      {1.5699999999999992, "1.5699999999999992"},
      {0.1 + 0.2, "0.30000000000000004"},
      {-4.71845e-16, "-4.71845e-16"},
      {0.5, "0.5"},
      {1e21, "1e+21"},
      {-0.0, "0"},
  };
  for (const auto& [value, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ExplanationNumber(value, TNumberStyle::AllDigits), text);
  }
}

}  // namespace
}  // namespace kestrune
