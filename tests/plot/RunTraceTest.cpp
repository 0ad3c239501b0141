// The traced run: the trace of a run replays to the run's raster, holds what DrawPolyline
// computed for each segment, places the fault that stopped a run, and stops a run that would
// never end at its limit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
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

using testing::RecordRun;
using testing::TracedRunCases;
using testing::TRunCase;
using testing::TScriptedHost;
using testing::TTracedRun;
using testing::TWhiteCanvas;

const auto PlainRun = static_cast<testing::TRunFunction>(&PlotRun);

// Writes every recorded pixel since the raster was last cleared, in order, in its curve's pen into
// a white raster.
std::vector<std::uint8_t> Replay(const TRunTrace& trace, int width, int height) {
  TWhiteCanvas canvas(width, height);
  const std::size_t writes = trace.Lines.Pixels.size();
  for (std::size_t i = trace.FirstShownWrite(writes); i < writes; ++i) {
    const TPixelWrite& write = trace.Lines.Pixels[i];
    const TCurveTrace& curve = trace.CurveOf(trace.Lines.Segments[write.Segment]);
    std::uint8_t* pixel = canvas.image.ScanLine(write.Row) + 3 * write.Column;
    pixel[0] = curve.B, pixel[1] = curve.G, pixel[2] = curve.R;
  }
  return canvas.image.Bytes();
}

class TracedRuns : public ::testing::TestWithParam<TRunCase> {};

TEST_P(TracedRuns, ReplayToTheRunsRaster) {
  const TRunCase& c = GetParam();
  const testing::TRunRecord plain = RecordRun(c, PlainRun);
  TTracedRun traced(c);

  EXPECT_EQ(traced.canvas.image.Bytes(), plain.raster) << "the traced run draws as the plain one";
  EXPECT_EQ(Replay(traced.trace, c.width, c.height), plain.raster);
  EXPECT_FALSE(traced.trace.Cut());
  if (plain.outcome == "done") {
    EXPECT_FALSE(traced.trace.Runs.at(0).Fault);
  } else {
    ASSERT_TRUE(traced.trace.Runs.at(0).Fault);
    EXPECT_EQ(FaultText(traced.trace.Runs.at(0).Fault->Kind), plain.outcome);
  }
}

// Each segment holds what DrawPolyline worked out: its ends projected and mapped as the state
// does it, and an inner point shared with the next segment of its curve.
TEST_P(TracedRuns, SegmentsHoldTheirEndsAndPixels) {
  const TRunCase& c = GetParam();
  TTracedRun traced(c);
  const std::vector<TSegmentTrace>& segments = traced.trace.Lines.Segments;
  const std::vector<TPixelWrite>& pixels = traced.trace.Lines.Pixels;
  std::size_t pixel = 0;
  for (std::size_t s = 0; s < segments.size(); ++s) {
    const TSegmentTrace& segment = segments[s];
    SCOPED_TRACE(::testing::Message() << "segment " << s);
    ASSERT_TRUE(segment.InSpace);
    const auto [pu, pv] = traced.canvas.state.Project(segment.P);
    const auto [qu, qv] = traced.canvas.state.Project(segment.Q);
    ASSERT_EQ(pu, segment.PU);
    ASSERT_EQ(pv, segment.PV);
    ASSERT_EQ(qu, segment.QU);
    ASSERT_EQ(qv, segment.QV);
    ASSERT_EQ(TScreenPoint(traced.canvas.state.ScreenX(pu), traced.canvas.state.ScreenY(pv)),
              segment.PPixel);
    ASSERT_EQ(TScreenPoint(traced.canvas.state.ScreenX(qu), traced.canvas.state.ScreenY(qv)),
              segment.QPixel);
    if (s + 1 < segments.size() && segments[s + 1].Curve == segment.Curve) {
      ASSERT_EQ(segments[s + 1].Index, segment.Index + 1);
      ASSERT_EQ(segments[s + 1].PPixel, segment.QPixel);
      ASSERT_EQ(segments[s + 1].PU, segment.QU);
    }
    if (segment.LeftOutBecause) continue;
    ASSERT_EQ(segment.FirstPixel, pixel);
    // The ends as mapped are the first and last pixel, in either order.
    std::size_t end = pixel;
    while (end < pixels.size() && pixels[end].Segment == s) ++end;
    ASSERT_GT(end, pixel);
    const TScreenPoint first{pixels[pixel].Column, pixels[pixel].Row};
    const TScreenPoint last{pixels[end - 1].Column, pixels[end - 1].Row};
    ASSERT_TRUE((first == segment.PPixel && last == segment.QPixel) ||
                (first == segment.QPixel && last == segment.PPixel));
    pixel = end;
  }
  EXPECT_EQ(pixel, pixels.size());
}

// What the readout asks of the trace for a pixel, answered at the pixels the run wrote and on a
// grid of others (each answer walks the trace): the last write shown holds the pixel's colour in
// its curve's pen, and a pixel no write reached is white. The list of every write agrees, and the
// event it names for a write is the replay's position just after it.
TEST_P(TracedRuns, WritesToAPixelExplainItsColour) {
  const TRunCase& c = GetParam();
  const TTracedRun traced(c);
  const TRunReplay replay(traced.trace, c.width, c.height);
  EXPECT_EQ(traced.trace.Events(), replay.Steps());
  std::vector<TScreenPoint> asked;
  const std::vector<TPixelWrite>& writes = traced.trace.Lines.Pixels;
  for (std::size_t i = 0; i < writes.size(); i += 1 + writes.size() / 100)
    asked.push_back({writes[i].Column, writes[i].Row});
  for (int row = 0; row < c.height; row += 1 + c.height / 20)
    for (int column = 0; column < c.width; column += 1 + c.width / 20)
      asked.push_back({column, row});
  for (const TScreenPoint pixel : asked) {
    SCOPED_TRACE(::testing::Message() << "pixel " << pixel.x << ", " << pixel.y);
    const TPixelHistory history = traced.trace.WritesTo(pixel);
    const std::vector<std::size_t> every = traced.trace.WriteIndicesTo(pixel);
    ASSERT_EQ(every.size(), history.Count);
    const testing::TRgb shown = testing::PixelAt(traced.canvas.image, pixel.x, pixel.y);
    if (history.Count == 0) {
      ASSERT_EQ(history.Last, nullptr);
      ASSERT_EQ(shown, (testing::TRgb{255, 255, 255}));
      continue;
    }
    ASSERT_NE(history.First, nullptr);
    ASSERT_NE(history.Last, nullptr);
    ASSERT_EQ(&writes[every.front()], history.First);
    ASSERT_EQ(&writes[every.back()], history.Last);
    for (const std::size_t write : {every.front(), every.back()})
      ASSERT_EQ(traced.trace.EventOfWrite(write), replay.PositionAfterWrite(write));
    ASSERT_EQ(TScreenPoint(history.Last->Column, history.Last->Row), pixel);
    const TCurveTrace& curve =
        traced.trace.CurveOf(traced.trace.Lines.Segments[history.Last->Segment]);
    ASSERT_EQ(shown, (testing::TRgb{curve.R, curve.G, curve.B}));
  }
}

// The first segment of the initial run, worked by hand: red curve 1 at fi = 0 from psi = -1.57 to
// -1.57 + 0.0628. P = 3 (sin 0 cos psi, cos 0 cos psi, sin psi) = (0, 0.00238898, -2.99999905); at
// Alfa 30, Beta 20, u = 0.8660254 y and v = -0.1710101 y + 0.9396926 z, so P is (0.00206891,
// -2.81948551); on the window -3.5 to 3.5 of 500 pixels, column 250 + 500/7 u = 250.148 and row
// 250 - 500/7 v = 451.392, the pixel (250, 451). Q at psi = -1.5072: (0, 0.19066, -2.99393),
// (0.165117, -2.84598), column 261.794 and row 453.285, the pixel (262, 453).
TEST(TraceRun, FirstSegmentOfTheInitialRunAsWorkedByHand) {
  TRunCase initial;
  initial.name = "initial";
  const TTracedRun traced(initial);
  ASSERT_FALSE(traced.trace.Lines.Segments.empty());
  const TSegmentTrace& first = traced.trace.Lines.Segments.front();
  EXPECT_NEAR(first.P.x, 0, 1e-15);
  EXPECT_NEAR(first.P.y, 0.00238898, 1e-8);
  EXPECT_NEAR(first.P.z, -2.99999905, 1e-8);
  EXPECT_NEAR(first.PU, 0.00206891, 1e-8);
  EXPECT_NEAR(first.PV, -2.81948551, 1e-8);
  EXPECT_EQ(first.PPixel, TScreenPoint(250, 451));
  EXPECT_NEAR(first.Q.y, 0.19066, 1e-5);
  EXPECT_NEAR(first.Q.z, -2.99393, 1e-5);
  EXPECT_NEAR(first.QU, 0.165117, 1e-6);
  EXPECT_NEAR(first.QV, -2.84598, 1e-5);
  EXPECT_EQ(first.QPixel, TScreenPoint(262, 453));
}

INSTANTIATE_TEST_SUITE_P(EntrySets, TracedRuns, ::testing::ValuesIn(TracedRunCases()),
                         [](const auto& info) {
                           std::string name;
                           for (const char c : info.param.name)
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

const TRunCase& CaseNamed(const std::vector<TRunCase>& cases, const std::string& name) {
  for (const TRunCase& runCase : cases)
    if (runCase.name == name) return runCase;
  throw std::runtime_error("no run case " + name);
}

TEST(TraceRun, PlacesTheFaultThatStoppedTheRun) {
  struct TFaultCase {
    const char* name;
    TFaultPlace place;
    TFamily family;  // unless BeforeCurves
  };
  const TFaultCase faults[] = {
      {"zero-width window faults", TFaultPlace::BeforeCurves, TFamily::ConstantFi},
      {"alfa 0 faults", TFaultPlace::BeforeCurves, TFamily::ConstantFi},
      {"fi overflows at once", TFaultPlace::CurvePoints, TFamily::ConstantFi},
      {"fi overflows mid-run", TFaultPlace::CurvePoints, TFamily::ConstantFi},
      {"pixel beyond 32 bits mid-run", TFaultPlace::CurveSegments, TFamily::ConstantFi},
  };
  const std::vector<TRunCase> cases = TracedRunCases();
  for (const TFaultCase& f : faults) {
    SCOPED_TRACE(f.name);
    TTracedRun traced(CaseNamed(cases, f.name));
    const TRunTrace& trace = traced.trace;
    ASSERT_TRUE(trace.Runs.at(0).Fault);
    EXPECT_EQ(trace.Runs.at(0).Fault->Place, f.place);
    if (f.place == TFaultPlace::BeforeCurves) {
      EXPECT_TRUE(trace.Curves.empty());
      continue;
    }
    ASSERT_EQ(trace.Runs.at(0).Fault->Curve + 1, trace.Curves.size());
    EXPECT_EQ(trace.Curves.back().Family, f.family);
    if (f.place == TFaultPlace::CurveSegments) {
      // Drawn up to the segment whose ends faulted, none of that segment.
      std::uint32_t ofLastCurve = 0;
      for (const TSegmentTrace& segment : trace.Lines.Segments)
        ofLastCurve += segment.Curve == trace.Runs.at(0).Fault->Curve;
      EXPECT_EQ(trace.Runs.at(0).Fault->Segment, ofLastCurve);
      EXPECT_GT(trace.Runs.at(0).Fault->Segment, 0u) << "a fault midway along the curve";
    }
  }
}

TEST(TraceRun, RecordsSegmentsLeftOut) {
  TTracedRun traced(CaseNamed(TracedRunCases(), "offset window"));
  std::size_t leftOut = 0, drawn = 0;
  for (const TSegmentTrace& segment : traced.trace.Lines.Segments)
    (segment.LeftOutBecause ? leftOut : drawn) += 1;
  EXPECT_GT(leftOut, 0u);
  EXPECT_GT(drawn, 0u);
}

// Keeps drawing a family that does not advance, as the desktop program does, for 40 curves.
class TEndlessHost final : public TPlotHost {
 public:
  void ShowView() override {}
  void RepaintView() override {}
  void ProcessEvents() override {}
  TStalledFamilyAction FamilyStalled(TFamily) override {
    return ++stalls_ < 40 ? TStalledFamilyAction::KeepDrawing : TStalledFamilyAction::EndFamily;
  }

 private:
  int stalls_ = 0;
};

// The trace's limit stops the recording, never the drawing: the picture is the plain run's, and
// the trace holds the first writes of the run, as a trace without that limit has them.
TEST(TraceRun, StopsRecordingAtItsLimitAndDrawsOn) {
  TRunCase stalled;
  stalled.entries.Fi1 = stalled.entries.Fi2 = 1;
  struct TLimitCase {
    const char* name;
    TRunCase runCase;
    bool endless;
    std::size_t largest;
  };
  for (const TLimitCase& c : {TLimitCase{"a family that never ends", stalled, true, 20000},
                              TLimitCase{"mid-line in the defaults", TRunCase{}, false, 1000}}) {
    SCOPED_TRACE(c.name);
    TEndlessHost endless, plainHost;
    TTracedRun traced(c.runCase, c.endless ? &endless : nullptr, c.largest);
    TTracedRun whole(c.runCase, c.endless ? &plainHost : nullptr);
    EXPECT_TRUE(traced.trace.Cut());
    EXPECT_FALSE(whole.trace.Cut());
    EXPECT_FALSE(traced.trace.Runs.at(0).Fault);
    EXPECT_EQ(traced.canvas.image.Bytes(), whole.canvas.image.Bytes())
        << "the picture is drawn in full";
    ASSERT_EQ(traced.trace.Lines.Pixels.size(), c.largest);
    EXPECT_EQ(std::memcmp(traced.trace.Lines.Pixels.data(), whole.trace.Lines.Pixels.data(),
                          c.largest * sizeof(TPixelWrite)),
              0);
    EXPECT_LT(traced.trace.Curves.size(), whole.trace.Curves.size());
  }
}

// Presses Start again, as TScriptedHost does, but records the second run into the trace of the
// first, as the desktop program does.
class TNestingHost final : public TPlotHost {
 public:
  TNestingHost(const TRunCase& runCase, TDrawState& state, TRunTrace& trace)
      : case_(runCase), state_(state), trace_(trace) {}

  void ShowView() override {}
  void RepaintView() override {}
  void ProcessEvents() override {
    if (++events_ != case_.nestedAtEvents) return;
    try {
      RecordRun(state_, case_.nested, *this, trace_);
    } catch (const ArithmeticFault&) {
      // Reported by the second Start; the first run goes on.
    }
  }
  TStalledFamilyAction FamilyStalled(TFamily) override { return TStalledFamilyAction::EndFamily; }

 private:
  const TRunCase& case_;
  TDrawState& state_;
  TRunTrace& trace_;
  int events_ = 0;
};

// A run started while another draws is recorded into the same trace as the next run: the writes
// of both, in the order they happened, replay to the picture of the two, and each curve knows its
// run.
TEST(TraceRun, RecordsARunStartedInsideAnotherAsTheNextRun) {
  for (const TRunCase& c : testing::RunCases()) {
    if (c.nestedAtEvents == 0 || c.stalledCurvesKept != 0) continue;
    SCOPED_TRACE(c.name);
    const testing::TRunRecord plain = RecordRun(c, PlainRun);
    TWhiteCanvas canvas(c.width, c.height);
    TRunTrace trace;
    trace.Clear();
    TNestingHost host(c, canvas.state, trace);
    try {
      RecordRun(canvas.state, c.entries, host, trace);
    } catch (const ArithmeticFault&) {
    }
    EXPECT_EQ(canvas.image.Bytes(), plain.raster);
    EXPECT_EQ(Replay(trace, c.width, c.height), plain.raster);
    ASSERT_EQ(trace.Runs.size(), 2u);
    // The second run's curves come as one block, after the first run's first curves.
    std::size_t firstOfSecond = trace.Curves.size(), lastOfSecond = 0;
    for (std::size_t i = 0; i < trace.Curves.size(); ++i) {
      if (trace.Curves[i].Run != 1) continue;
      firstOfSecond = std::min(firstOfSecond, i);
      lastOfSecond = i;
    }
    EXPECT_EQ(firstOfSecond, static_cast<std::size_t>(c.nestedAtEvents));
    for (std::size_t i = firstOfSecond; i <= lastOfSecond && i < trace.Curves.size(); ++i)
      EXPECT_EQ(trace.Curves[i].Run, 1u);
    EXPECT_EQ(trace.Runs[1].Fault.has_value(), c.name == "second run that faults");
    EXPECT_EQ(trace.Runs[0].Fault.has_value(), plain.outcome != "done");
    ASSERT_TRUE(trace.Runs[1].ClearedAfter);
    EXPECT_EQ(trace.FirstShownWrite(trace.Lines.Pixels.size()), *trace.Runs[1].ClearedAfter);
    // The replay, at each event, shows what the run had drawn by then.
    TRunReplay replay(trace, c.width, c.height);
    EXPECT_EQ(replay.Raster().Bytes(), plain.raster);
    replay.Seek(replay.PositionAfterWrite(*trace.Runs[1].ClearedAfter - 1));
    replay.Seek(replay.Steps());
    EXPECT_EQ(replay.Raster().Bytes(), plain.raster) << "forward across the clear";
  }
}

// A trace kept from an earlier run is emptied first: it ends as a fresh one would.
TEST(TraceRun, ReusedTraceHoldsOnlyTheLastRun) {
  const std::vector<TRunCase> cases = TracedRunCases();
  const TRunCase& first = CaseNamed(cases, "fi overflows mid-run");
  const TRunCase& second = CaseNamed(cases, "band of psi");
  TTracedRun fresh(second);
  TWhiteCanvas canvas(500, 500);
  THeadlessHost host;
  TRunTrace trace;
  TraceRun(canvas.state, first.entries, host, trace, 1000);
  ASSERT_TRUE(trace.Cut() || trace.Runs.at(0).Fault);
  TraceRun(canvas.state, second.entries, host, trace);
  EXPECT_FALSE(trace.Cut() || trace.Runs.at(0).Fault);
  EXPECT_EQ(trace.Curves.size(), fresh.trace.Curves.size());
  EXPECT_EQ(trace.Lines.Segments.size(), fresh.trace.Lines.Segments.size());
  ASSERT_EQ(trace.Lines.Pixels.size(), fresh.trace.Lines.Pixels.size());
  EXPECT_EQ(std::memcmp(trace.Lines.Pixels.data(), fresh.trace.Lines.Pixels.data(),
                        trace.Lines.Pixels.size() * sizeof(TPixelWrite)),
            0);
}

}  // namespace
}  // namespace kestrune
