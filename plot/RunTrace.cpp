#include "plot/RunTrace.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace kestrune {

namespace {

// Draws each curve of one run with a recorder riding on the walk, and keeps where the run is, so
// that a fault can be placed. Once the trace is full, curves are drawn as the plain run draws them.
class TTracingDrawer final : public TCurveDrawer {
 public:
  TTracingDrawer(TRunTrace& trace, std::uint32_t run) : trace_(trace), run_(run) {}

  void FamilyBegins(TFamily family, double first, double last, double step) override {
    trace_.Runs[run_].Families[static_cast<std::size_t>(family)] = TFamilyRange{first, last, step};
  }

  void CurveBegins(TFamily family, double fixed) override {
    const auto index =
        static_cast<std::uint32_t>(family == TFamily::ConstantFi ? fiCurves_++ : psiCurves_++);
    began_ = true;
    drawing_ = false;
    recorded_ = false;
    if (trace_.Cut()) return;
    try {
      trace_.Curves.push_back({family, index, fixed, 0, 0, 0, run_, {}});
      curve_ = static_cast<std::uint32_t>(trace_.Curves.size() - 1);
      recorded_ = true;
    } catch (const std::bad_alloc&) {
      trace_.Lines.Full = true;
    }
  }

  void DrawCurve(TDrawState& state, std::uint16_t count) override {
    drawing_ = true;
    if (!recorded_ || trace_.Cut()) {
      TCurveDrawer::DrawCurve(state, count);
      return;
    }
    TCurveTrace& curve = trace_.Curves[curve_];
    curve.R = state.PenR, curve.G = state.PenG, curve.B = state.PenB;
    curve.Mapping = state.Mapping();
    trace_.Lines.Curve = curve_;
    firstSegment_ = trace_.Lines.Segments.size();
    state.DrawPolyline(state.Points, count, state.PenR, state.PenG, state.PenB, trace_.Lines);
  }

  TRunFault FaultHere(const ArithmeticFault& fault) const {
    const FaultKind kind = fault.Kind();
    const TFaultWhy& why = fault.Why();
    if (!began_) return {kind, TFaultPlace::BeforeCurves, 0, 0, why};
    if (!recorded_ || trace_.Cut()) return {kind, TFaultPlace::Unrecorded, 0, 0, why};
    // The fixed parameter advances once the curve is drawn, and counts with its points.
    if (!drawing_ || why.Site->Step == TRunStep::Advancing)
      return {kind, TFaultPlace::CurvePoints, curve_, 0, why};
    // The ends of a segment are worked out before it is recorded.
    const auto segment = static_cast<std::uint32_t>(trace_.Lines.Segments.size() - firstSegment_);
    return {kind, TFaultPlace::CurveSegments, curve_, segment, why};
  }

 private:
  TRunTrace& trace_;
  std::uint32_t run_;
  std::size_t fiCurves_ = 0, psiCurves_ = 0;
  bool began_ = false, recorded_ = false, drawing_ = false;
  std::uint32_t curve_ = 0;
  std::size_t firstSegment_ = 0;
};

// Runs `run` with a recorder as the curve drawer, as the trace's next run. A fault is recorded
// and goes on. The run's record is reached by its index: a run started inside this one adds its
// own, which may move them all.
template <typename Run>
void Recorded(TRunTrace& trace, Run run) {
  trace.Runs.emplace_back();
  const std::size_t index = trace.Runs.size() - 1;
  TTracingDrawer drawer(trace, static_cast<std::uint32_t>(index));
  try {
    run(drawer);
  } catch (const ArithmeticFault& fault) {
    trace.Runs[index].Fault = drawer.FaultHere(fault);
    throw;
  }
}

}  // namespace

namespace {

std::uint32_t CurveIndex(std::uint32_t curve) { return curve; }
std::uint32_t CurveIndex(const TSegmentTrace& segment) { return segment.Curve; }

}  // namespace

void TRunTrace::Clear(std::size_t largestPixelWrites) {
  Runs.clear();
  Curves.clear();
  Lines.Segments.clear();
  Lines.Pixels.clear();
  Lines.Curve = 0;
  Lines.LargestPixelWrites = largestPixelWrites;
  Lines.LargestSegments = LargestTracedSegments;
  Lines.Full = false;
}

void TRunTrace::ForEachEvent(const std::function<void(const TRunEvent&)>& visit) const {
  const std::vector<TSegmentTrace>& segments = Lines.Segments;
  const std::vector<TPixelWrite>& pixels = Lines.Pixels;
  std::size_t pixel = 0;
  for (std::size_t s = 0; s < segments.size(); ++s) {
    const auto segment = static_cast<std::uint32_t>(s);
    if (segments[s].LeftOutBecause) {
      visit({segment, static_cast<std::uint32_t>(pixel), true});
      continue;
    }
    for (; pixel < pixels.size() && pixels[pixel].Segment == s; ++pixel)
      visit({segment, static_cast<std::uint32_t>(pixel + 1), false});
  }
}

// A clear after n writes comes between the n-th write and the next: the raster after n writes
// still shows them, unless they are all the trace holds. A clear at the end of a cut trace came
// after recording stopped, with writes the trace does not hold: its last write still shows.
std::size_t TRunTrace::FirstShownWrite(std::size_t writes) const {
  const std::size_t total = Lines.Pixels.size();
  writes = std::min(writes, total);
  std::size_t first = 0;
  for (const TRecordedRun& run : Runs) {
    if (!run.ClearedAfter) continue;
    const std::size_t clear = *run.ClearedAfter;
    if (clear < writes || (clear == writes && writes == total && !Cut()))
      first = std::max(first, clear);
  }
  return first;
}

std::vector<std::size_t> TRunTrace::WriteIndicesTo(TScreenPoint pixel, std::size_t writes) const {
  std::vector<std::size_t> indices;
  const std::size_t shown = std::min(writes, Lines.Pixels.size());
  for (std::size_t i = FirstShownWrite(shown); i < shown; ++i)
    if (Lines.Pixels[i].Column == pixel.x && Lines.Pixels[i].Row == pixel.y) indices.push_back(i);
  return indices;
}

std::size_t TRunTrace::Events() const {
  const auto leftOut =
      std::count_if(Lines.Segments.begin(), Lines.Segments.end(),
                    [](const TSegmentTrace& s) { return s.LeftOutBecause.has_value(); });
  return Lines.Pixels.size() + static_cast<std::size_t>(leftOut);
}

// A segment left out whole is an event of its own, before the writes of the segments after it.
std::size_t TRunTrace::EventOfWrite(std::size_t write) const {
  const auto segments = Lines.Segments.begin();
  const auto leftOut =
      std::count_if(segments, segments + Lines.Pixels[write].Segment,
                    [](const TSegmentTrace& s) { return s.LeftOutBecause.has_value(); });
  return write + 1 + static_cast<std::size_t>(leftOut);
}

TPixelHistory TRunTrace::WritesTo(TScreenPoint pixel, std::size_t writes) const {
  TPixelHistory history;
  const std::size_t shown = std::min(writes, Lines.Pixels.size());
  for (std::size_t i = FirstShownWrite(shown); i < shown; ++i) {
    const TPixelWrite& write = Lines.Pixels[i];
    if (write.Column != pixel.x || write.Row != pixel.y) continue;
    if (history.First == nullptr) history.First = &write;
    history.Last = &write;
    ++history.Count;
  }
  return history;
}

// A segment left out has no writes of its own: the write at its FirstPixel is a later segment's.
std::span<const TPixelWrite> TRunTrace::WritesOf(std::uint32_t segment) const {
  const TSegmentTrace& traced = Lines.Segments[segment];
  if (traced.LeftOutBecause) return {};
  const std::vector<TPixelWrite>& pixels = Lines.Pixels;
  std::size_t last = traced.FirstPixel;
  while (last < pixels.size() && pixels[last].Segment == segment) ++last;
  return std::span(pixels).subspan(std::min<std::size_t>(traced.FirstPixel, last),
                                   last - std::min<std::size_t>(traced.FirstPixel, last));
}

std::size_t TRunTrace::CurvesIn(std::uint32_t run, TFamily family) const {
  return static_cast<std::size_t>(std::count_if(
      Curves.begin(), Curves.end(),
      [&](const TCurveTrace& curve) { return curve.Run == run && curve.Family == family; }));
}

// The run's own sums: each value is the last plus the step, rounded to a double, and the family
// goes on while it is not above the limit. A sum that stops changing never passes it; one that
// overflows is where the run would fault, and it draws no curve more. A sum that moves at all
// moves by at least half a step, so a range of fifty steps passes its limit within about a
// hundred sums, and the bound only turns away the impossible.
std::optional<std::size_t> TRunTrace::FamilyTotal(std::uint32_t run, TFamily family) const {
  const std::optional<TFamilyRange>& range = Runs[run].Families[static_cast<std::size_t>(family)];
  if (!range) return std::nullopt;
  double value = range->First;
  for (std::size_t curves = 1; curves <= 1'000'000; ++curves) {
    const double next = value + range->Step;
    if (!std::isfinite(next) || next > range->Last) return curves;
    if (next == value) return std::nullopt;
    value = next;
  }
  return std::nullopt;
}

// A curve's segments follow one another, and curves come in the order they were drawn: a list of
// every write of a pixel names thousands of segments, each found without a pass over the trace.
std::size_t TRunTrace::SegmentsOf(std::uint32_t curve) const {
  const auto [first, last] =
      std::equal_range(Lines.Segments.begin(), Lines.Segments.end(), curve,
                       [](const auto& a, const auto& b) { return CurveIndex(a) < CurveIndex(b); });
  return static_cast<std::size_t>(last - first);
}

TUnroundedPixel TRunTrace::UnroundedP(const TSegmentTrace& segment) const {
  const TWindowMapping& mapping = CurveOf(segment).Mapping;
  return {static_cast<double>(mapping.Column(segment.PU)),
          static_cast<double>(mapping.Row(segment.PV))};
}

TUnroundedPixel TRunTrace::UnroundedQ(const TSegmentTrace& segment) const {
  const TWindowMapping& mapping = CurveOf(segment).Mapping;
  return {static_cast<double>(mapping.Column(segment.QU)),
          static_cast<double>(mapping.Row(segment.QV))};
}

class TRecordingRun::TRecorder {
 public:
  TRecorder(TDrawState& state, const TRunEntries& entries, TPlotHost& host, TRunTrace& trace)
      : state_(state), entries_(entries), host_(host), trace_(trace) {}

  // PlotRun clears the raster before anything that could fault. The run's record is reached by
  // its index: a run started between two steps adds its own, which may move them all.
  bool Step() {
    if (over_) return false;
    if (!drawer_) {
      trace_.Runs.emplace_back();
      index_ = trace_.Runs.size() - 1;
      drawer_.emplace(trace_, static_cast<std::uint32_t>(index_));
    }
    try {
      if (!run_) {
        const TViewingAngles angles = StoreRunEntries(state_, entries_);
        trace_.Runs[index_].ClearedAfter = trace_.Lines.Pixels.size();
        run_.emplace(state_, angles.Alfa, angles.Beta, host_, *drawer_);
      }
      over_ = !run_->Step();
      return !over_;
    } catch (const ArithmeticFault& fault) {
      over_ = true;
      trace_.Runs[index_].Fault = drawer_->FaultHere(fault);
      throw;
    }
  }

 private:
  TDrawState& state_;
  const TRunEntries entries_;
  TPlotHost& host_;
  TRunTrace& trace_;
  std::optional<TTracingDrawer> drawer_;
  std::optional<TSteppedRun> run_;
  std::size_t index_ = 0;
  bool over_ = false;
};

TRecordingRun::TRecordingRun(TDrawState& state, const TRunEntries& entries, TPlotHost& host,
                             TRunTrace& trace)
    : recorder_(std::make_unique<TRecorder>(state, entries, host, trace)) {}

TRecordingRun::~TRecordingRun() = default;

bool TRecordingRun::Step() { return recorder_->Step(); }

void RecordRun(TDrawState& state, const TRunEntries& entries, TPlotHost& host, TRunTrace& trace) {
  TRecordingRun run(state, entries, host, trace);
  while (run.Step()) host.ProcessEvents();
}

void RecordRun(TDrawState& state, double Alfa, double Beta, TPlotHost& host, TRunTrace& trace) {
  Recorded(trace, [&](TCurveDrawer& drawer) {
    trace.Runs.back().ClearedAfter = trace.Lines.Pixels.size();
    PlotRun(state, Alfa, Beta, host, drawer);
  });
}

void TraceRun(TDrawState& state, const TRunEntries& entries, TPlotHost& host, TRunTrace& trace,
              std::size_t largestPixelWrites) {
  trace.Clear(largestPixelWrites);
  try {
    RecordRun(state, entries, host, trace);
  } catch (const ArithmeticFault&) {
    // Recorded in the trace.
  }
}

TRunTrace TraceRun(TDrawState& state, const TRunEntries& entries, TPlotHost& host,
                   std::size_t largestPixelWrites) {
  TRunTrace trace;
  TraceRun(state, entries, host, trace, largestPixelWrites);
  return trace;
}

TRunTrace TraceRun(TDrawState& state, double Alfa, double Beta, TPlotHost& host,
                   std::size_t largestPixelWrites) {
  TRunTrace trace;
  trace.Clear(largestPixelWrites);
  try {
    RecordRun(state, Alfa, Beta, host, trace);
  } catch (const ArithmeticFault&) {
    // Recorded in the trace.
  }
  return trace;
}

}  // namespace kestrune
