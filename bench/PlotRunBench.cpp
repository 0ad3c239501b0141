// The whole run of the default entries on a 500 by 500 raster and on 2000 by 2000, beside its
// floor: clearing the raster and drawing the very same segments from pixel ends worked out
// beforehand. The run can come close to the floor but never below it.

#include <vector>

#include "bench/BenchSupport.h"
#include "engine/Extended.h"
#include "plot/SurfacePoint.h"

namespace kestrune::bench {
namespace {

void PlotRunDefaults(benchmark::State& state) {
  TWhiteCanvas canvas(int(state.range(0)), int(state.range(0)));
  THeadlessHost host;
  for (auto _ : state) {
    PlotRun(canvas.state, TRunEntries{}, host);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(PlotRunDefaults)->Apply(Spread)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

struct TSegment {
  TScreenPoint a, b;
  std::uint8_t R, G, B;
};

// The segments of the default run, in its order, by the plain steps: every point converted and
// computed afresh, every end projected and mapped.
std::vector<TSegment> DefaultSegments(TDrawState& state) {
  const TViewingAngles angles = StoreRunEntries(state, TRunEntries{});
  state.SetWindow(state.X1, state.X2, state.Y1, state.Y2);
  state.SetProjection(angles.Alfa, angles.Beta);
  const double DFi = StoreReal((Extended(state.Fi2) - state.Fi1) * StepFactor);
  const double DPsi = StoreReal((Extended(state.Psi2) - state.Psi1) * StepFactor);
  const TReal48 radius = TReal48::FromDouble(3);
  std::vector<TSegment> segments;
  auto pixel = [&](double fi, double psi) {
    const auto [u, v] =
        state.Project(SurfacePoint(radius, TReal48::FromDouble(fi), TReal48::FromDouble(psi)));
    return TScreenPoint{state.ScreenX(u), state.ScreenY(v)};
  };
  for (double fi = state.Fi1; !(fi > state.Fi2); fi += DFi) {
    TScreenPoint previous = pixel(fi, state.Psi1);
    for (double psi = state.Psi1 + DPsi; !(psi > state.Psi2); psi += DPsi) {
      const TScreenPoint next = pixel(fi, psi);
      segments.push_back({previous, next, 200, 0, 0});
      previous = next;
    }
  }
  for (double psi = state.Psi1; !(psi > state.Psi2); psi += DPsi) {
    TScreenPoint previous = pixel(state.Fi1, psi);
    for (double fi = state.Fi1 + DFi; !(fi > state.Fi2); fi += DFi) {
      const TScreenPoint next = pixel(fi, psi);
      segments.push_back({previous, next, 0, 200, 0});
      previous = next;
    }
  }
  return segments;
}

void PlotRunFloor(benchmark::State& state) {
  const int size = int(state.range(0));
  TWhiteCanvas canvas(size, size);
  const std::vector<TSegment> segments = DefaultSegments(canvas.state);
  auto draw = [&] {
    canvas.state.ClearImage(255, 255, 255);
    for (const TSegment& s : segments) canvas.state.DrawLine(s.a, s.b, s.R, s.G, s.B);
  };

  // The floor must draw exactly the run's picture.
  TWhiteCanvas run(size, size);
  THeadlessHost host;
  PlotRun(run.state, TRunEntries{}, host);
  draw();
  if (run.image.Bytes() != canvas.image.Bytes()) {
    state.SkipWithError("the floor's segments do not draw the run's picture");
    return;
  }

  for (auto _ : state) {
    draw();
    benchmark::ClobberMemory();
  }
  state.counters["segments"] = double(segments.size());
}
BENCHMARK(PlotRunFloor)->Apply(Spread)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrune::bench
