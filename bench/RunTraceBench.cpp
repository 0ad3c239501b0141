// Recording the trace of the default run beside the plain run, on 500 by 500: what a traced run
// costs in time, and in memory for each pixel it writes.

#include "bench/BenchSupport.h"
#include "plot/RunTrace.h"

namespace kestrune::bench {
namespace {

void PlainRun(benchmark::State& state) {
  TWhiteCanvas canvas(int(state.range(0)), int(state.range(0)));
  THeadlessHost host;
  for (auto _ : state) {
    PlotRun(canvas.state, TRunEntries{}, host);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(PlainRun)->Apply(Spread)->Arg(500)->Unit(benchmark::kMicrosecond);

void Report(benchmark::State& state, const TRunTrace& trace) {
  const std::size_t writes = trace.Lines.Pixels.size();
  const std::size_t bytes = trace.Lines.Pixels.capacity() * sizeof(TPixelWrite) +
                            trace.Lines.Segments.capacity() * sizeof(TSegmentTrace) +
                            trace.Curves.capacity() * sizeof(TCurveTrace);
  state.counters["pixel writes"] = double(writes);
  state.counters["bytes per write"] = double(bytes) / double(writes);
}

// A new trace each run, as kestrune-render makes one: its memory comes fresh from the system.
void TracedRunFresh(benchmark::State& state) {
  TWhiteCanvas canvas(int(state.range(0)), int(state.range(0)));
  THeadlessHost host;
  TRunTrace last;
  for (auto _ : state) {
    TRunTrace trace = TraceRun(canvas.state, TRunEntries{}, host);
    benchmark::DoNotOptimize(trace.Lines.Pixels.data());
    last = std::move(trace);
  }
  Report(state, last);
}
BENCHMARK(TracedRunFresh)->Apply(Spread)->Arg(500)->Unit(benchmark::kMicrosecond);

// One trace reused run after run, as a desktop program keeps one.
void TracedRun(benchmark::State& state) {
  TWhiteCanvas canvas(int(state.range(0)), int(state.range(0)));
  THeadlessHost host;
  TRunTrace trace;
  for (auto _ : state) {
    TraceRun(canvas.state, TRunEntries{}, host, trace);
    benchmark::DoNotOptimize(trace.Lines.Pixels.data());
  }
  Report(state, trace);
}
BENCHMARK(TracedRun)->Apply(Spread)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrune::bench
