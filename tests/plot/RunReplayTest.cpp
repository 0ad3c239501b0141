// The replay of a traced run: its last step is the run's picture byte for byte, for every entry
// set the reference and golden tests hold, runs that fault midway, runs with segments left out
// and runs cut at the trace's limit; any step reached forward, backward or by a jump is the same
// raster; and a step, a segment and a curve go where a learner expects.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/PackedImage.h"
#include "plot/RunReplay.h"
#include "plot/RunTrace.h"
#include "plot/RunWords.h"
#include "tests/engine/TestRaster.h"
#include "tests/plot/RunCases.h"
#include "tests/plot/TracedRun.h"

namespace kestrune {
namespace {

using testing::TracedRunCases;
using testing::TRunCase;
using testing::TTracedRun;
using testing::TUntilCutHost;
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
// On 10 x 10, a red curve of a segment of 5 pixels and one left out, then a green one of 3:
// 9 steps, the segments ending at 5, 6 and 9, the curves at 6 and 9.
TRunTrace TwoShortCurves(TWhiteCanvas& canvas) {
  TRunTrace trace;
  trace.Curves.push_back({TFamily::ConstantFi, 0, 0.0, 200, 0, 0, 0, {}});
  trace.Curves.push_back({TFamily::ConstantPsi, 0, 0.0, 0, 200, 0, 0, {}});
  trace.Lines.Curve = 0;
  canvas.state.DrawLine({0, 0}, {4, 2}, 200, 0, 0, trace.Lines);
  canvas.state.DrawLine({4, 2}, {12, 2}, 200, 0, 0, trace.Lines);
  trace.Lines.Curve = 1;
  canvas.state.DrawLine({2, 2}, {2, 0}, 0, 200, 0, trace.Lines);
  return trace;
}

TEST(RunReplay, StepsBySegmentAndCurve) {
  TWhiteCanvas canvas(10, 10);
  const TRunTrace trace = TwoShortCurves(canvas);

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

// Play takes, frame by frame, the steps the time owes at the speed, carrying what falls short
// of a step to the next frame, a pixel, a segment or a curve at a time, and says when it is at
// the end. Speeds beyond those offered are taken as the nearest; no time owes nothing.
TEST(RunReplay, PlayTakesWhatTheTimeOwes) {
  const double Nan = std::numeric_limits<double>::quiet_NaN();
  const double Forever = std::numeric_limits<double>::infinity();
  struct TCase {
    const char* name;
    TReplayMove by;
    double speed;
    std::vector<double> frames;   // milliseconds since the frame before
    std::vector<std::size_t> at;  // the position after each
  } cases[] = {
      {"200 a second, 20 ms frames", TReplayMove::PixelForward, 200, {20, 20, 20}, {4, 8, 9}},
      {"30 a second: 0.6 of a step a frame",
       TReplayMove::PixelForward,
       30,
       {20, 20, 20, 20},
       {0, 1, 1, 2}},
      {"below the slowest: 1 a second", TReplayMove::PixelForward, 0, {500, 500}, {0, 1}},
      {"no speed: 1 a second", TReplayMove::PixelForward, Nan, {1000}, {1}},
      {"beyond the fastest: 100,000 a second", TReplayMove::PixelForward, 1e12, {0.05}, {5}},
      {"no time, or a clock gone back", TReplayMove::PixelForward, 200, {0, -20, Nan}, {0, 0, 0}},
      {"a frame after a long wait", TReplayMove::PixelForward, 1, {Forever}, {9}},
      {"a segment a frame", TReplayMove::SegmentForward, 50, {20, 20, 20}, {5, 6, 9}},
      {"two curves in a frame", TReplayMove::CurveForward, 100, {20}, {9}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TWhiteCanvas canvas(10, 10);
    const TRunTrace trace = TwoShortCurves(canvas);
    TRunReplay replay(trace, 10, 10);
    replay.Seek(0);
    TReplayPlayer player;
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      const bool atEnd = player.Advance(replay, c.frames[i], c.speed, c.by);
      EXPECT_EQ(replay.Position(), c.at[i]) << "frame " << i;
      EXPECT_EQ(atEnd, c.at[i] == replay.Steps()) << "frame " << i;
    }
  }
}

// However much time a frame owes, it takes at most MostMovesAFrame segments, and Restart drops
// what was owed.
TEST(RunReplay, PlayTakesAtMostSoManySegmentsAFrame) {
  TWhiteCanvas canvas(500, 500);
  THeadlessHost host;
  const TRunTrace trace = TraceRun(canvas.state, TRunEntries{}, host);
  TRunReplay replay(trace, 500, 500);
  replay.Seek(0);
  TRunReplay byHand(trace, 500, 500);
  byHand.Seek(0);
  for (std::size_t i = 0; i < TReplayPlayer::MostMovesAFrame; ++i)
    byHand.Move(TReplayMove::SegmentForward);
  ASSERT_LT(byHand.Position(), byHand.Steps());

  TReplayPlayer player;
  EXPECT_FALSE(
      player.Advance(replay, 1000, TReplayPlayer::FastestSpeed, TReplayMove::SegmentForward));
  EXPECT_EQ(replay.Position(), byHand.Position());

  replay.Seek(0);
  player.Advance(replay, 4, 100, TReplayMove::PixelForward);  // 0.4 of a step owed
  player.Restart();
  player.Advance(replay, 6, 100, TReplayMove::PixelForward);
  EXPECT_EQ(replay.Position(), 0u);
}

// Three runs one after another into one trace, each clearing the raster first: the second is
// offset (segments left out), the third starts from a green curve.
TRunTrace ThreeRunsInOneTrace() {
  TWhiteCanvas canvas(500, 500);
  THeadlessHost host;
  TRunTrace trace = TraceRun(canvas.state, TRunEntries{}, host);
  TRunEntries offset;
  offset.X1 = -1, offset.X2 = 5, offset.Y1 = -2, offset.Y2 = 4;
  RecordRun(canvas.state, offset, host, trace);
  TRunEntries green;
  green.Fi1 = 7;
  RecordRun(canvas.state, green, host, trace);
  return trace;
}

// The rasters kept on the way give the raster every other route gives, across the clears of
// later runs too: a replay keeping one every 997 writes against one that keeps none.
TEST(RunReplay, CheckpointsGiveTheRasterOfEveryRoute) {
  const TRunTrace trace = ThreeRunsInOneTrace();
  ASSERT_EQ(trace.Runs.size(), 3u);
  TRunReplay kept(trace, 500, 500, 997);
  TRunReplay plain(trace, 500, 500);
  ASSERT_EQ(kept.Raster().Bytes(), plain.Raster().Bytes());
  // As many rasters as CheckpointBytes holds, where one every 997 writes would take more.
  EXPECT_GT(kept.HeldBytes(), plain.HeldBytes() + 20 * 750'000);
  EXPECT_LE(kept.HeldBytes(), plain.HeldBytes() + TRunReplay::CheckpointBytes);
  std::vector<std::size_t> positions{0, kept.Steps(), 1, kept.Steps() - 1};
  for (const TRecordedRun& run : trace.Runs) {
    const std::size_t clear = kept.PositionAfterWrite(*run.ClearedAfter);
    for (const std::size_t near : {clear - 2, clear - 1, clear, clear + 1})
      if (near <= kept.Steps()) positions.push_back(near);
  }
  for (std::size_t k = 1; k <= 40; ++k) positions.push_back(k * 104729 % (kept.Steps() + 1));
  for (const std::size_t position : positions) {
    kept.Seek(position);
    TRunReplay fromWhite(trace, 500, 500);
    fromWhite.Seek(0);
    fromWhite.Seek(position);
    ASSERT_EQ(kept.Raster().Bytes(), fromWhite.Raster().Bytes()) << "at step " << position;
    ASSERT_EQ(kept.Position(), position);
    if (position > 0) EXPECT_EQ(kept.Current()->WritesAfter, fromWhite.Current()->WritesAfter);
  }
}

// Each event found from the segments left out is the one the trace visits, and each move of the
// enum goes where its named step goes.
TEST(RunReplay, EventsAndMovesFromTheSegmentsLeftOut) {
  const TRunTrace trace = ThreeRunsInOneTrace();
  TRunReplay replay(trace, 500, 500);
  std::vector<TRunEvent> events;
  trace.ForEachEvent([&](const TRunEvent& event) { events.push_back(event); });
  ASSERT_EQ(events.size(), replay.Steps());
  for (std::size_t p = 1; p <= events.size(); ++p) {
    const TRunEvent at = replay.EventAt(p);
    ASSERT_EQ(at.Segment, events[p - 1].Segment) << p;
    ASSERT_EQ(at.WritesAfter, events[p - 1].WritesAfter) << p;
    ASSERT_EQ(at.LeftOut, events[p - 1].LeftOut) << p;
    if (!at.LeftOut) ASSERT_EQ(replay.PositionAfterWrite(at.WritesAfter - 1), p);
  }
  // Group moves as a walk over the events finds them.
  const auto walk = [&](std::size_t position, bool forward, bool curve) -> std::size_t {
    const auto same = [&](const TRunEvent& a, const TRunEvent& b) {
      return curve ? trace.Lines.Segments[a.Segment].Curve == trace.Lines.Segments[b.Segment].Curve
                   : a.Segment == b.Segment;
    };
    if (forward) {
      if (position >= events.size()) return events.size();
      std::size_t to = position + 1;
      while (to < events.size() && same(events[to - 1], events[to])) ++to;
      return to;
    }
    if (position == 0) return 0;
    std::size_t to = position - 1;
    while (to > 0 && same(events[to - 1], events[to])) --to;
    return to;
  };
  for (std::size_t k = 0; k <= 60; ++k) {
    const std::size_t position = k == 60 ? events.size() : k * 7919 % events.size();
    replay.Seek(position);
    SCOPED_TRACE(::testing::Message() << "at " << position);
    EXPECT_EQ(replay.PositionAfter(TReplayMove::SegmentForward), walk(position, true, false));
    EXPECT_EQ(replay.PositionAfter(TReplayMove::SegmentBack), walk(position, false, false));
    EXPECT_EQ(replay.PositionAfter(TReplayMove::CurveForward), walk(position, true, true));
    EXPECT_EQ(replay.PositionAfter(TReplayMove::CurveBack), walk(position, false, true));
    EXPECT_EQ(replay.PositionAfter(TReplayMove::PixelForward),
              std::min(position + 1, events.size()));
    EXPECT_EQ(replay.PositionAfter(TReplayMove::PixelBack), position == 0 ? 0 : position - 1);
    EXPECT_EQ(replay.PositionAfter(TReplayMove::Home), 0u);
    EXPECT_EQ(replay.PositionAfter(TReplayMove::End), events.size());
  }
  replay.Seek(10);
  replay.Move(TReplayMove::CurveForward);
  EXPECT_EQ(replay.Position(), walk(10, true, true));
}

// A pixel's writes up to any step are those the trace finds by looking through its writes,
// from the last clear on.
TEST(RunReplay, WritesOfAPixelUpToAStep) {
  const TRunTrace trace = ThreeRunsInOneTrace();
  TRunReplay replay(trace, 500, 500);
  std::vector<TScreenPoint> pixels;
  for (std::size_t k = 0; k < trace.Lines.Pixels.size(); k += 4099)
    pixels.push_back({trace.Lines.Pixels[k].Column, trace.Lines.Pixels[k].Row});
  pixels.push_back({0, 0});
  pixels.push_back({499, 499});
  const std::size_t writes = trace.Lines.Pixels.size();
  for (const TScreenPoint pixel : pixels) {
    for (const std::size_t shown :
         {std::size_t(0), std::size_t(1), writes / 3, writes / 2, writes - 1, writes, SIZE_MAX}) {
      const std::vector<std::size_t> wanted = trace.WriteIndicesTo(pixel, shown);
      const std::vector<std::uint32_t> found = replay.WritesTo(pixel, shown);
      ASSERT_EQ(std::vector<std::size_t>(found.begin(), found.end()), wanted)
          << pixel.x << ", " << pixel.y << " after " << shown;
    }
  }
  EXPECT_TRUE(replay.WritesTo({-1, 3}).empty());
  EXPECT_TRUE(replay.WritesTo({500, 3}).empty());
}

// What the overlay draws of a step, as raster points: the box of the ends, the centres so far,
// the line between the rounded ends' centres and the current pixel; a line of DrawLine alone has
// no ends in space and so no ideal line. Over a pixel, the segment that wrote it last by then.
TEST(RunReplay, MarksOfAStepAsRasterPoints) {
  TWhiteCanvas canvas(10, 10);
  TRunTrace trace;
  trace.Curves.push_back({TFamily::ConstantFi, 0, 0.0, 200, 0, 0, 0, {}});
  trace.Lines.Curve = 0;
  canvas.state.DrawLine({0, 0}, {4, 2}, 200, 0, 0, trace.Lines);
  canvas.state.DrawLine({4, 2}, {4, 5}, 200, 0, 0, trace.Lines);
  TRunReplay replay(trace, 10, 10);
  replay.Seek(3);
  const std::optional<TSegmentMark> mark = replay.CurrentMark();
  ASSERT_TRUE(mark.has_value());
  ASSERT_EQ(mark->Written.size(), 3u);
  const TScreenPoint last = mark->Written.back();
  EXPECT_EQ(last, (TScreenPoint{replay.CurrentWrite()->Column, replay.CurrentWrite()->Row}));
  const std::vector<TMarkShape> shapes = MarkShapes(*mark, nullptr);
  const std::vector<TMarkShape> wanted{
      {TMarkRole::SegmentBox, {{0, 0}, {5, 3}}},
      {TMarkRole::PixelCentres,
       {{0.5, 0.5},
        {mark->Written[1].x + 0.5, mark->Written[1].y + 0.5},
        {last.x + 0.5, last.y + 0.5}}},
      {TMarkRole::RoundedLine, {{0.5, 0.5}, {4.5, 2.5}}},
      {TMarkRole::CurrentPixel, {{double(last.x), double(last.y)}, {last.x + 1.0, last.y + 1.0}}},
  };
  EXPECT_EQ(shapes, wanted);
  EXPECT_FALSE(DrawnWithGrid(TMarkRole::SegmentBox));
  EXPECT_TRUE(DrawnWithGrid(TMarkRole::PixelCentres));

  // (4, 2) is the first segment's last pixel and the second's first: at the end the second's.
  EXPECT_EQ(replay.MarkOfPixel({4, 2}), std::nullopt);
  replay.Seek(replay.Steps());
  ASSERT_TRUE(replay.MarkOfPixel({4, 2}).has_value());
  EXPECT_EQ(replay.MarkOfPixel({4, 2})->Segment, 1u);
  EXPECT_EQ(replay.MarkOfPixel({9, 9}), std::nullopt);
  replay.Seek(5);
  EXPECT_EQ(replay.MarkOfPixel({4, 2})->Segment, 0u);
}

// A cut record with a run started after the cut (a second Start that finished the picture): the
// last event shows the picture as it stood after it, not the white of that run's clear.
TEST(RunReplay, TheLastEventOfACutRecordShowsItsPicture) {
  TWhiteCanvas canvas(500, 500);
  TRunTrace trace;
  TUntilCutHost endless(trace);
  TRunEntries stalled;
  stalled.Fi1 = stalled.Fi2 = 1;
  TraceRun(canvas.state, stalled, endless, trace, 20000);
  ASSERT_TRUE(trace.Cut());
  TRunTrace alone = trace;
  THeadlessHost host;
  RecordRun(canvas.state, TRunEntries{}, host, trace);
  ASSERT_EQ(trace.Runs.size(), 2u);
  ASSERT_EQ(trace.Runs[1].ClearedAfter, trace.Lines.Pixels.size());

  TRunReplay replay(trace, 500, 500);
  const TRunReplay first(alone, 500, 500);
  EXPECT_EQ(replay.Steps(), first.Steps());
  EXPECT_FALSE(testing::InkedPixels(replay.Raster()).empty());
  EXPECT_EQ(replay.Raster().Bytes(), first.Raster().Bytes());
  replay.Seek(0);
  replay.Seek(replay.Steps());
  EXPECT_EQ(replay.Raster().Bytes(), first.Raster().Bytes());
  const TPixelWrite& last = trace.Lines.Pixels.back();
  EXPECT_FALSE(replay.WritesTo({last.Column, last.Row}).empty());

  // The words say what the record holds and what it does not.
  EXPECT_EQ(ReplayStepLines(replay).back(),
            "the trace was cut short: it holds the first " +
                std::to_string(trace.Lines.Pixels.size()) +
                " pixel writes, and the picture on the screen was drawn on past them by run 2, "
                "started after the cut, which the trace does not hold");
  EXPECT_EQ(ReplayStepLines(first).back(), "the trace was cut short: the run never ends");
  EXPECT_EQ(PixelLines(trace, {last.Column, last.Row}, SIZE_MAX).back(),
            ReplayStepLines(replay).back());
}

}  // namespace
}  // namespace kestrune
