// Showing any step of the replay of the initial run on 500 by 500: the raster rebuilt from the
// trace's pixel writes after a jump of the slider. The dearest jump is one backward to near the
// end, which starts from white and writes nearly every pixel again.

#include "bench/BenchSupport.h"
#include "plot/RunReplay.h"
#include "plot/RunTrace.h"

namespace kestrune::bench {
namespace {

struct TReplayedRun {
  TWhiteCanvas canvas{500, 500};
  TRunTrace trace;
  TReplayedRun() {
    THeadlessHost host;
    trace = TraceRun(canvas.state, TRunEntries{}, host);
  }
};

// A jump back to `range(0)` per cent of the steps from the end: white, then every write up to
// there. Each iteration jumps forward to the end again outside the timing.
void JumpBack(benchmark::State& state) {
  TReplayedRun run;
  TRunReplay replay(run.trace, 500, 500);
  const std::size_t target = replay.Steps() * std::size_t(state.range(0)) / 100;
  for (auto _ : state) {
    state.PauseTiming();
    replay.Seek(replay.Steps());
    state.ResumeTiming();
    replay.Seek(target);
    benchmark::DoNotOptimize(replay.Raster().Bytes().data());
  }
  state.counters["steps"] = double(replay.Steps());
}
BENCHMARK(JumpBack)->Apply(Spread)->Arg(0)->Arg(50)->Arg(99)->Unit(benchmark::kMicrosecond);

// A jump forward from the start to the end: every write, on a white raster.
void JumpForwardToEnd(benchmark::State& state) {
  TReplayedRun run;
  TRunReplay replay(run.trace, 500, 500);
  for (auto _ : state) {
    state.PauseTiming();
    replay.Seek(0);
    state.ResumeTiming();
    replay.Seek(replay.Steps());
    benchmark::DoNotOptimize(replay.Raster().Bytes().data());
  }
}
BENCHMARK(JumpForwardToEnd)->Apply(Spread)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrune::bench
