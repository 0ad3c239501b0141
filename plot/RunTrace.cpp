#include "plot/RunTrace.h"

#include <algorithm>

namespace kestrune {

namespace {

// Draws each curve with a recorder beside the raster, and keeps where the run is, so that a fault
// can be placed.
class TTracingDrawer final : public TCurveDrawer {
 public:
  explicit TTracingDrawer(TRunTrace& trace) : trace_(trace) {}

  void CurveBegins(TFamily family, double fixed) override {
    const auto index =
        static_cast<std::uint32_t>(family == TFamily::ConstantFi ? fiCurves_++ : psiCurves_++);
    trace_.Curves.push_back({family, index, fixed, 0, 0, 0});
    trace_.Lines.Curve = static_cast<std::uint32_t>(trace_.Curves.size() - 1);
    drawing_ = false;
  }

  void DrawCurve(TDrawState& state, std::uint16_t count) override {
    TCurveTrace& curve = trace_.Curves.back();
    curve.R = state.PenR, curve.G = state.PenG, curve.B = state.PenB;
    drawing_ = true;
    firstSegment_ = trace_.Lines.Segments.size();
    state.DrawPolyline(state.Points, count, state.PenR, state.PenG, state.PenB, trace_.Lines);
  }

  TRunFault FaultHere(FaultKind kind) const {
    if (trace_.Curves.empty()) return {kind, TFaultPlace::BeforeCurves};
    const auto curve = static_cast<std::uint32_t>(trace_.Curves.size() - 1);
    if (!drawing_) return {kind, TFaultPlace::CurvePoints, curve};
    // The ends of a segment are worked out before it is recorded.
    const auto segment = static_cast<std::uint32_t>(trace_.Lines.Segments.size() - firstSegment_);
    return {kind, TFaultPlace::CurveSegments, curve, segment};
  }

 private:
  TRunTrace& trace_;
  std::size_t fiCurves_ = 0, psiCurves_ = 0;
  bool drawing_ = false;
  std::size_t firstSegment_ = 0;
};

// Runs `run` with a recorder as the curve drawer; a fault or a full trace ends it.
template <typename Run>
void Traced(TRunTrace& trace, std::size_t largestPixelWrites, Run run) {
  trace.Curves.clear();
  trace.Lines.Segments.clear();
  trace.Lines.Pixels.clear();
  trace.Lines.Curve = 0;
  trace.Lines.LargestPixelWrites = largestPixelWrites;
  trace.Fault.reset();
  trace.Cut = false;
  TTracingDrawer drawer(trace);
  try {
    run(drawer);
  } catch (const ArithmeticFault& fault) {
    trace.Fault = drawer.FaultHere(fault.Kind());
  } catch (const TTraceFull&) {
    trace.Cut = true;
  }
}

}  // namespace

void TraceRun(TDrawState& state, const TRunEntries& entries, TPlotHost& host, TRunTrace& trace,
              std::size_t largestPixelWrites) {
  Traced(trace, largestPixelWrites, [&](TCurveDrawer& drawer) {
    const TViewingAngles angles = StoreRunEntries(state, entries);
    PlotRun(state, angles.Alfa, angles.Beta, host, drawer);
  });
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
  Traced(trace, largestPixelWrites,
         [&](TCurveDrawer& drawer) { PlotRun(state, Alfa, Beta, host, drawer); });
  return trace;
}

TLastWrites::TLastWrites(const TRunTrace& trace, int width, int height)
    : trace_(trace),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      last_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), NoWrite) {
  const std::vector<TPixelWrite>& pixels = trace.Lines.Pixels;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const TPixelWrite& write = pixels[i];
    if (write.Column < width_ && write.Row < height_)
      last_[static_cast<std::size_t>(write.Row) * static_cast<std::size_t>(width_) +
            static_cast<std::size_t>(write.Column)] = static_cast<std::uint32_t>(i);
  }
}

const TPixelWrite* TLastWrites::At(TScreenPoint pixel) const {
  if (pixel.x < 0 || pixel.x >= width_ || pixel.y < 0 || pixel.y >= height_) return nullptr;
  const std::uint32_t index =
      last_[static_cast<std::size_t>(pixel.y) * static_cast<std::size_t>(width_) +
            static_cast<std::size_t>(pixel.x)];
  return index == NoWrite ? nullptr : &trace_.Lines.Pixels[index];
}

}  // namespace kestrune
