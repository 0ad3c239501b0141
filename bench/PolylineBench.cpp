// DrawPolyline of one curve of the default picture: a red half-meridian of 51 points and a green
// parallel of 50 points, each drawn in full on a 500 by 500 raster.

#include "bench/BenchSupport.h"
#include "plot/SurfacePoint.h"

namespace kestrune::bench {
namespace {

struct TCurveCanvas : TCanvas {
  TCurveCanvas() : TCanvas(500, 500) {
    state.SetWindow(-3.5, 3.5, -3.5, 3.5);
    state.SetProjection(DefaultAlfa, DefaultBeta);
  }
};

const TReal48 Radius = TReal48::FromDouble(3);

void DrawPolylineMeridian(benchmark::State& state) {
  TCurveCanvas canvas;
  std::uint16_t count = 0;
  for (double psi = -1.57; psi <= 1.57; psi += 0.0628)
    canvas.state.Points[count++] =
        SurfacePoint(Radius, TReal48::FromDouble(1.2566), TReal48::FromDouble(psi));
  for (auto _ : state) {
    canvas.state.DrawPolyline(canvas.state.Points, count, 200, 0, 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(DrawPolylineMeridian)->Apply(Spread);

void DrawPolylineParallel(benchmark::State& state) {
  TCurveCanvas canvas;
  std::uint16_t count = 0;
  for (double fi = 0; fi <= 6.28; fi += 0.1256)
    canvas.state.Points[count++] =
        SurfacePoint(Radius, TReal48::FromDouble(fi), TReal48::FromDouble(0.314));
  for (auto _ : state) {
    canvas.state.DrawPolyline(canvas.state.Points, count, 0, 200, 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(DrawPolylineParallel)->Apply(Spread);

}  // namespace
}  // namespace kestrune::bench
