#pragma once

// What the benchmark programs share: a white raster with a drawing state on it, a host that does
// nothing, and the spread of repeated measurements.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "engine/DrawState.h"
#include "engine/MemoryImage.h"
#include "plot/PlotRun.h"

namespace kestrune::bench {

struct TCanvas {
  TMemoryImage image;
  TDrawState state{image};

  TCanvas(int width, int height) {
    state.SetImageSize(width, height);
    state.ClearImage(255, 255, 255);
  }
};

// The run without a screen: nothing to show, no events, and a family that stalls ends.
class TNullHost final : public TPlotHost {
 public:
  void ShowView() override {}
  void RepaintView() override {}
  void ProcessEvents() override {}
  TStalledFamilyAction FamilyStalled(TFamily) override { return TStalledFamilyAction::EndFamily; }
};

// The default entries of the control panel.
inline void StoreDefaultEntries(TDrawState& state) {
  state.X1 = -3.5, state.X2 = 3.5, state.Y1 = -3.5, state.Y2 = 3.5;
  state.Fi1 = 0, state.Fi2 = 6.28, state.Psi1 = -1.57, state.Psi2 = 1.57;
}
inline constexpr double DefaultAlfa = 30, DefaultBeta = 20;

// With --benchmark_repetitions, reports the fastest and the slowest repetition beside the median.
// Use as BENCHMARK(...)->Apply(Spread).
inline double Fastest(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}
inline double Slowest(const std::vector<double>& v) {
  return *std::max_element(v.begin(), v.end());
}
inline void Spread(benchmark::internal::Benchmark* b) {
  b->ComputeStatistics("min", Fastest)->ComputeStatistics("max", Slowest);
}

}  // namespace kestrune::bench
