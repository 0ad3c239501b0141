// Projection and window mapping of one point, and setting them up.

#include "bench/BenchSupport.h"

namespace kestrune::bench {
namespace {

// Times the way from a point in space to a pixel, first whole and then in its two halves, so that
// the partial figures can be set beside the combined one. The three point benchmarks fix the
// window and the projection once, before their timed loops. The last one times that setup itself,
// so it starts from a plain canvas.
struct TMappedCanvas : TWhiteCanvas {
  TMappedCanvas() : TWhiteCanvas(500, 500) {
    state.SetWindow(-3.5, 3.5, -3.5, 3.5);
    state.SetProjection(DefaultAlfa, DefaultBeta);
  }
};

// A point of the default sphere, moved a little each time so that nothing is hoisted.
void ProjectAndMapOnePoint(benchmark::State& state) {
  TMappedCanvas canvas;
  TPoint3D point{1.2345, -2.1, 1.7};
  for (auto _ : state) {
    // The coordinates keep their values; the compiler must merely assume they may have changed, so
    // Project is worked out again in each iteration.
    benchmark::DoNotOptimize(point);
    const auto [u, v] = canvas.state.Project(point);
    const TScreenPoint pixel{canvas.state.ScreenX(u), canvas.state.ScreenY(v)};
    benchmark::DoNotOptimize(pixel);
  }
}
BENCHMARK(ProjectAndMapOnePoint)->Apply(Spread);

void ProjectOnePoint(benchmark::State& state) {
  TMappedCanvas canvas;
  TPoint3D point{1.2345, -2.1, 1.7};
  for (auto _ : state) {
    benchmark::DoNotOptimize(point);
    benchmark::DoNotOptimize(canvas.state.Project(point));
  }
}
BENCHMARK(ProjectOnePoint)->Apply(Spread);

// Here u and v are fixed values inside the window of -3.5 to 3.5, not a projected point, so no
// time of Project enters the figure.
void ScreenXAndY(benchmark::State& state) {
  TMappedCanvas canvas;
  double u = 1.2345, v = -2.1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(u);
    benchmark::DoNotOptimize(v);
    benchmark::DoNotOptimize(canvas.state.ScreenX(u));
    benchmark::DoNotOptimize(canvas.state.ScreenY(v));
  }
}
BENCHMARK(ScreenXAndY)->Apply(Spread);

void SetWindowAndProjection(benchmark::State& state) {
  TWhiteCanvas canvas(500, 500);
  double alfa = DefaultAlfa;
  for (auto _ : state) {
    benchmark::DoNotOptimize(alfa);
    canvas.state.SetWindow(-3.5, 3.5, -3.5, 3.5);
    canvas.state.SetProjection(alfa, DefaultBeta);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(SetWindowAndProjection)->Apply(Spread);

}  // namespace
}  // namespace kestrune::bench
