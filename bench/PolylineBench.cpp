// DrawPolyline of one curve of the default picture: a red half-meridian of 51 points and a green
// parallel of 50 points, each drawn in full on a 500 by 500 raster. Beside each, the same curve
// drawn by calling DrawSegment for every segment: the figure that DrawPolyline's projecting each
// inner point once is measured against.

#include "bench/BenchSupport.h"
#include "plot/SurfacePoint.h"

namespace kestrune::bench {
namespace {

const TReal48 Radius = TReal48::FromDouble(3);

// The canvas with the default window and angles, and one curve in its point buffer.
struct TCurveCanvas : TWhiteCanvas {
  std::uint16_t count = 0;

  TCurveCanvas() : TWhiteCanvas(500, 500) {
    state.SetWindow(-3.5, 3.5, -3.5, 3.5);
    state.SetProjection(DefaultAlfa, DefaultBeta);
  }
  void Add(double fi, double psi) {
    state.Points[count++] = SurfacePoint(Radius, TReal48::FromDouble(fi), TReal48::FromDouble(psi));
  }
};

enum class TCurve { Meridian, Parallel };

// The meridian is drawn in red and the parallel in green, as in the run.
struct TPen {
  std::uint8_t R, G, B;
};
TPen PenOf(TCurve curve) { return curve == TCurve::Meridian ? TPen{200, 0, 0} : TPen{0, 200, 0}; }

void FillCurve(TCurveCanvas& canvas, TCurve curve) {
  if (curve == TCurve::Meridian) {
    for (double psi = -1.57; psi <= 1.57; psi += 0.0628) canvas.Add(1.2566, psi);
  } else {
    for (double fi = 0; fi <= 6.28; fi += 0.1256) canvas.Add(fi, 0.314);
  }
}

void DrawByPolyline(benchmark::State& state, TCurve curve) {
  TCurveCanvas canvas;
  FillCurve(canvas, curve);
  const TPen pen = PenOf(curve);
  for (auto _ : state) {
    canvas.state.DrawPolyline(canvas.state.Points, canvas.count, pen.R, pen.G, pen.B);
    benchmark::ClobberMemory();
  }
}

void DrawBySegments(benchmark::State& state, TCurve curve) {
  TCurveCanvas canvas;
  FillCurve(canvas, curve);
  const TPen pen = PenOf(curve);
  for (auto _ : state) {
    for (std::size_t i = 0; i + 1 < canvas.count; ++i)
      canvas.state.DrawSegment(canvas.state.Points[i], canvas.state.Points[i + 1], pen.R, pen.G,
                               pen.B);
    benchmark::ClobberMemory();
  }
}

void DrawPolylineMeridian(benchmark::State& state) { DrawByPolyline(state, TCurve::Meridian); }
BENCHMARK(DrawPolylineMeridian)->Apply(Spread);

void DrawSegmentsMeridian(benchmark::State& state) { DrawBySegments(state, TCurve::Meridian); }
BENCHMARK(DrawSegmentsMeridian)->Apply(Spread);

void DrawPolylineParallel(benchmark::State& state) { DrawByPolyline(state, TCurve::Parallel); }
BENCHMARK(DrawPolylineParallel)->Apply(Spread);

void DrawSegmentsParallel(benchmark::State& state) { DrawBySegments(state, TCurve::Parallel); }
BENCHMARK(DrawSegmentsParallel)->Apply(Spread);

}  // namespace
}  // namespace kestrune::bench
