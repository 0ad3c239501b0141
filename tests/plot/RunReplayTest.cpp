// The replay of a traced run: its last step is the run's picture byte for byte, for every entry
// set the reference and golden tests hold, runs that fault midway, runs with segments left out
// and runs cut at the trace's limit; any step reached forward, backward or by a jump is the same
// raster; and a step, a segment and a curve go where a learner expects.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/PackedImage.h"
#include "plot/RunReplay.h"
#include "plot/RunTrace.h"
#include "tests/engine/TestRaster.h"
#include "tests/plot/RunCases.h"
#include "tests/plot/TracedRun.h"

namespace kestrune {
namespace {

using testing::TracedRunCases;
using testing::TRunCase;
using testing::TTracedRun;
using testing::TWhiteCanvas;

class ReplayedRuns : public ::testing::TestWithParam<TRunCase> {};

// The last step is the picture; the first position is white; and every step of the run, reached
// one by one, has written exactly one more pixel or left a segment out.
TEST_P(ReplayedRuns, LastStepIsThePicture) {
  const TRunCase& c = GetParam();
  TTracedRun run(c);
  TRunReplay replay(run.trace, c.width, c.height);
  std::size_t leftOut = 0;
  for (const TSegmentTrace& segment : run.trace.Lines.Segments)
    leftOut += bool(segment.LeftOutBecause);
  EXPECT_EQ(replay.Steps(), run.trace.Lines.Pixels.size() + leftOut);
  EXPECT_EQ(replay.Position(), replay.Steps());
  EXPECT_EQ(replay.Raster().Bytes(), run.canvas.image.Bytes());

  replay.Seek(0);
  EXPECT_EQ(replay.Current(), nullptr);
  EXPECT_TRUE(testing::InkedPixels(replay.Raster()).empty());
  // Back at the end by a jump from white.
  replay.Seek(replay.Steps() + 5);
  EXPECT_EQ(replay.Position(), replay.Steps());
  EXPECT_EQ(replay.Raster().Bytes(), run.canvas.image.Bytes());
}

INSTANTIATE_TEST_SUITE_P(EntrySets, ReplayedRuns, ::testing::ValuesIn(TracedRunCases()),
                         [](const auto& info) {
                           std::string name;
                           for (const char c : info.param.name)
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// A raster reached backward or by a jump is the one reached step by step from white.
TEST(RunReplay, EveryRouteToAStepGivesOneRaster) {
  TRunCase offset;  // segments left out, and curves that cross
  offset.entries.X1 = -1, offset.entries.X2 = 5, offset.entries.Y1 = -2, offset.entries.Y2 = 4;
  TTracedRun run(offset);
  TRunReplay stepped(run.trace, 500, 500);
  TRunReplay jumping(run.trace, 500, 500);
  stepped.Seek(0);
  const std::size_t steps = stepped.Steps();
  ASSERT_GT(steps, 1000u);
  std::vector<std::size_t> checked;
  for (std::size_t k = 0; k <= 20; ++k) checked.push_back(k * 7919 % (steps + 1));
  std::size_t checks = 0;
  for (std::size_t position = 0; position <= steps; ++position) {
    if (position > 0) stepped.Seek(position);
    for (const std::size_t wanted : checked) {
      if (wanted != position) continue;
      jumping.Seek(wanted);  // from wherever the last jump left it, forward or back
      ASSERT_EQ(jumping.Raster().Bytes(), stepped.Raster().Bytes()) << "at step " << position;
      ++checks;
    }
  }
  EXPECT_EQ(checks, checked.size());
}

// Faults midway and segments left out: the replay ends on exactly what was drawn.
TEST(RunReplay, EndsOnThePictureOfRunsThatStoppedShort) {
  const auto changed = [](auto change) {
    TRunCase runCase;
    change(runCase.entries);
    return runCase;
  };
  for (const TRunCase& faultsMidway :
       {changed([](TRunEntries& e) { e.Fi1 = 1.6e38, e.Fi2 = 1.75e38; }),
        changed([](TRunEntries& e) { e.X1 = 0, e.X2 = 6e-7; })}) {
    SCOPED_TRACE(::testing::Message()
                 << "fi " << double(faultsMidway.entries.Fi1) << " to "
                 << double(faultsMidway.entries.Fi2) << ", x " << double(faultsMidway.entries.X1)
                 << " to " << double(faultsMidway.entries.X2));
    TTracedRun faulted(faultsMidway);
    ASSERT_TRUE(faulted.trace.Runs.at(0).Fault);
    ASSERT_FALSE(faulted.trace.Lines.Segments.empty());
    EXPECT_EQ(TRunReplay(faulted.trace, 500, 500).Raster().Bytes(), faulted.canvas.image.Bytes());
  }

  const TRunCase before = changed([](TRunEntries& e) { e.Alfa = 0; });
  TTracedRun beforeCurves(before);
  TRunReplay empty(beforeCurves.trace, 500, 500);
  EXPECT_EQ(empty.Steps(), 0u);
  EXPECT_EQ(empty.Current(), nullptr);
  EXPECT_EQ(empty.SegmentForward(), 0u);
  EXPECT_EQ(empty.CurveBack(), 0u);
  EXPECT_EQ(empty.Raster().Bytes(), beforeCurves.canvas.image.Bytes());
}

// Three segments on a 10 x 10 raster, drawn as polylines of two curves: (0,0)-(4,2), five
// pixels; (4,2)-(12,2), left out (its q column fails); and, in the second curve, (2,2)-(2,0),
// three pixels. Steps: 5 + 1 + 3.
TEST(RunReplay, StepsBySegmentAndCurve) {
  TWhiteCanvas canvas(10, 10);
  TRunTrace trace;
  trace.Curves.push_back({TFamily::ConstantFi, 0, 0.0, 200, 0, 0, 0, {}});
  trace.Curves.push_back({TFamily::ConstantPsi, 0, 0.0, 0, 200, 0, 0, {}});
  trace.Lines.Curve = 0;
  canvas.state.DrawLine({0, 0}, {4, 2}, 200, 0, 0, trace.Lines);
  canvas.state.DrawLine({4, 2}, {12, 2}, 200, 0, 0, trace.Lines);
  trace.Lines.Curve = 1;
  canvas.state.DrawLine({2, 2}, {2, 0}, 0, 200, 0, trace.Lines);

  TRunReplay replay(trace, 10, 10);
  ASSERT_EQ(replay.Steps(), 9u);
  EXPECT_EQ(replay.Raster().Bytes(), canvas.image.Bytes());
  replay.Seek(0);
  EXPECT_EQ(replay.SegmentForward(), 5u);
  EXPECT_EQ(replay.CurveForward(), 6u);
  replay.Seek(3);  // midway along the first segment
  EXPECT_EQ(replay.CurrentWrite()->Step, 2);
  EXPECT_EQ(replay.SegmentForward(), 5u);
  EXPECT_EQ(replay.SegmentBack(), 0u);
  replay.Seek(6);  // the segment left out
  EXPECT_EQ(replay.CurrentWrite(), nullptr);
  EXPECT_EQ(replay.CurrentSegment(), &trace.Lines.Segments[1]);
  EXPECT_TRUE(replay.Current()->LeftOut);
  EXPECT_EQ(replay.SegmentForward(), 9u);
  EXPECT_EQ(replay.SegmentBack(), 5u);
  EXPECT_EQ(replay.CurveForward(), 9u);
  EXPECT_EQ(replay.CurveBack(), 0u);
  EXPECT_EQ(replay.PositionAfterWrite(4), 5u);
  EXPECT_EQ(replay.PositionAfterWrite(5), 7u);
  EXPECT_EQ(replay.PositionAfterWrite(8), 9u);
  replay.Seek(9);
  EXPECT_EQ(replay.SegmentForward(), 9u);
  EXPECT_EQ(replay.CurveBack(), 6u);
  EXPECT_EQ(replay.CurrentWrite()->Column, 2);
  EXPECT_EQ(replay.CurrentWrite()->Row, 0);
}

}  // namespace
}  // namespace kestrune
