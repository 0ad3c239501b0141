#pragma once

// What the benchmark programs share: a white raster with a drawing state on it, the initial
// angles, and the spread of repeated measurements.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "engine/DrawState.h"
#include "engine/PackedImage.h"
#include "plot/PlotRun.h"
#include "plot/RunEntries.h"
#include "tests/engine/TestRaster.h"

namespace kestrune::bench {

// The tests' white raster with a drawing state on it.
using testing::TWhiteCanvas;

// The control panel's initial angles.
inline const double DefaultAlfa = double(TRunEntries{}.Alfa);
inline const double DefaultBeta = double(TRunEntries{}.Beta);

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
