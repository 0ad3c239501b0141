// The correctly rounded sine and cosine beside the C library's sinl and cosl: one angle as the
// run meets it, the 101 values of a parameter's sweep, an angle close to a multiple of π/2, and a
// huge one, where the reduction takes the most bits of 2/π.

#include <cmath>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/CorrectSine.h"
#include "engine/LongDoubleParts.h"

namespace kestrune::bench {
namespace {

// 72 degrees, a parameter the default run reaches, π/2 rounded to 64 bits, and 2e38.
const long double Arguments[] = {1.2566370614359172954L, 0.125663706143591729L,
                                 1.5707963267948966192L, 2e38L};

void CorrectSineCosine(benchmark::State& state) {
  TExtendedParts x = PartsOfLongDouble(Arguments[state.range(0)]);
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(SineCosineParts(x));
  }
}
BENCHMARK(CorrectSineCosine)->Apply(Spread)->DenseRange(0, 3);

void CorrectSine(benchmark::State& state) {
  TExtendedParts x = PartsOfLongDouble(Arguments[state.range(0)]);
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(SineParts(x));
  }
}
BENCHMARK(CorrectSine)->Apply(Spread)->DenseRange(0, 3);

// As the run would call it: from a long double and back, both functions.
void CorrectSineCosineOfLongDouble(benchmark::State& state) {
  long double x = Arguments[state.range(0)];
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    const TSineCosineParts both = SineCosineParts(PartsOfLongDouble(x));
    benchmark::DoNotOptimize(LongDoubleOfParts(both.Sine));
    benchmark::DoNotOptimize(LongDoubleOfParts(both.Cosine));
  }
}
BENCHMARK(CorrectSineCosineOfLongDouble)->Apply(Spread)->DenseRange(0, 3);

void LibrarySineCosine(benchmark::State& state) {
  long double x = Arguments[state.range(0)];
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(sinl(x));
    benchmark::DoNotOptimize(cosl(x));
  }
}
BENCHMARK(LibrarySineCosine)->Apply(Spread)->DenseRange(0, 3);

// A sweep of fi from 0 to 2π in 100 steps, the sines and cosines of one curve family.
std::vector<long double> Sweep() {
  std::vector<long double> values;
  for (int i = 0; i <= 100; ++i) values.push_back(double(6.283185307179586L * i / 100));
  return values;
}

void CorrectSineCosineSweep(benchmark::State& state) {
  const std::vector<long double> values = Sweep();
  for (auto _ : state) {
    for (const long double x : values)
      benchmark::DoNotOptimize(SineCosineParts(PartsOfLongDouble(x)));
  }
}
BENCHMARK(CorrectSineCosineSweep)->Apply(Spread)->Unit(benchmark::kMicrosecond);

void LibrarySineCosineSweep(benchmark::State& state) {
  const std::vector<long double> values = Sweep();
  for (auto _ : state) {
    for (const long double x : values) {
      benchmark::DoNotOptimize(sinl(x));
      benchmark::DoNotOptimize(cosl(x));
    }
  }
}
BENCHMARK(LibrarySineCosineSweep)->Apply(Spread)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrune::bench
