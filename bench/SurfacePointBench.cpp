// SurfacePoint, and rounding its arguments to 6-byte reals.

#include "bench/BenchSupport.h"
#include "plot/SurfacePoint.h"

namespace kestrune::bench {
namespace {

// Splits the cost of a surface point: the computation on ready TReal48 parameters, the same with
// both parameters converted from double in each iteration, and one conversion alone. The second
// figure can be set against the first plus two conversions. The radius is converted before the
// loop in both point benchmarks, so its conversion is not timed.
void SurfacePointOfOnePoint(benchmark::State& state) {
  const TReal48 radius = TReal48::FromDouble(3);
  TReal48 fi = TReal48::FromDouble(1.2566);
  TReal48 psi = TReal48::FromDouble(-0.942);
  for (auto _ : state) {
    benchmark::DoNotOptimize(fi);
    benchmark::DoNotOptimize(psi);
    benchmark::DoNotOptimize(SurfacePoint(radius, fi, psi));
  }
}
BENCHMARK(SurfacePointOfOnePoint)->Apply(Spread);

// Both parameters rounded, as the run calls it.
void SurfacePointFromDoubles(benchmark::State& state) {
  const TReal48 radius = TReal48::FromDouble(3);
  double fi = 1.2566, psi = -0.942;
  for (auto _ : state) {
    // The doubles are hidden from the optimizer before the conversion, so that FromDouble cannot
    // be folded into a constant.
    benchmark::DoNotOptimize(fi);
    benchmark::DoNotOptimize(psi);
    benchmark::DoNotOptimize(
        SurfacePoint(radius, TReal48::FromDouble(fi), TReal48::FromDouble(psi)));
  }
}
BENCHMARK(SurfacePointFromDoubles)->Apply(Spread);

void Real48FromDouble(benchmark::State& state) {
  double value = 1.2566;
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(TReal48::FromDouble(value));
  }
}
BENCHMARK(Real48FromDouble)->Apply(Spread);

}  // namespace
}  // namespace kestrune::bench
