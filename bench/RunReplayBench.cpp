// Showing any step of the replay of the initial run on 500 by 500: the raster rebuilt from the
// trace's pixel writes after a jump of the slider. The dearest jump is one backward to near the
// end, which starts from white and writes nearly every pixel again.

#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "plot/RunReplay.h"
#include "plot/RunTrace.h"
#include "plot/RunWords.h"
#include "tests/plot/TracedRun.h"

namespace kestrune::bench {
namespace {

using testing::TUntilCutHost;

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

// The replay of a record at its bound: fi from 1 to 1 drawn on until the trace holds
// LargestTracedPixelWrites pixel writes, then a second Start the record does not hold, and every
// action a learner takes on it. Each answers well within 50 ms (docs/performance.md has the
// figures before and after the checkpoints and the pixels' lists).

const TRunTrace& LongRecord() {
  static const std::unique_ptr<TRunTrace> trace = [] {
    auto made = std::make_unique<TRunTrace>();
    TWhiteCanvas canvas(500, 500);
    TRunEntries entries;
    entries.Fi1 = entries.Fi2 = 1;
    TUntilCutHost host(*made);
    TraceRun(canvas.state, entries, host, *made);
    // Then fi to 6.28 and Start again, as a learner would: a run the record does not hold.
    entries.Fi2 = 6.28;
    RecordRun(canvas.state, entries, host, *made);
    return made;
  }();
  return *trace;
}

void LongOpen(benchmark::State& state) {
  const TRunTrace& trace = LongRecord();
  std::size_t held = 0;
  for (auto _ : state) {
    TRunReplay replay(trace, 500, 500);
    held = replay.HeldBytes();
    benchmark::DoNotOptimize(replay.Raster().Bytes().data());
  }
  state.counters["writes"] = double(trace.Lines.Pixels.size());
  state.counters["traceMB"] = double(trace.Lines.Pixels.size() * sizeof(TPixelWrite) +
                                     trace.Lines.Segments.size() * sizeof(TSegmentTrace)) /
                              1e6;
  state.counters["replayMB"] = double(held) / 1e6;
}
BENCHMARK(LongOpen)->Iterations(5)->Unit(benchmark::kMillisecond);

void LongHome(benchmark::State& state) {
  TRunReplay replay(LongRecord(), 500, 500);
  for (auto _ : state) {
    state.PauseTiming();
    replay.Seek(replay.Steps());
    state.ResumeTiming();
    replay.Seek(0);
  }
}
BENCHMARK(LongHome)->Iterations(5)->Unit(benchmark::kMillisecond);

// A jump back from the end to range(0) per cent, or forward from the start to it.
void LongJumpBack(benchmark::State& state) {
  TRunReplay replay(LongRecord(), 500, 500);
  const std::size_t target = replay.Steps() * std::size_t(state.range(0)) / 100;
  for (auto _ : state) {
    state.PauseTiming();
    replay.Seek(replay.Steps());
    state.ResumeTiming();
    replay.Seek(target);
  }
}
BENCHMARK(LongJumpBack)->Iterations(5)->Arg(1)->Arg(50)->Arg(99)->Unit(benchmark::kMillisecond);

void LongJumpForward(benchmark::State& state) {
  TRunReplay replay(LongRecord(), 500, 500);
  const std::size_t target = replay.Steps() * std::size_t(state.range(0)) / 100;
  for (auto _ : state) {
    state.PauseTiming();
    replay.Seek(0);
    state.ResumeTiming();
    replay.Seek(target);
  }
}
BENCHMARK(LongJumpForward)->Iterations(5)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

// Each move from near the end (one step back, then the move), as the keys do.
void LongMove(benchmark::State& state) {
  TRunReplay replay(LongRecord(), 500, 500);
  const auto move = static_cast<TReplayMove>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    replay.Seek(replay.Steps() - 1);
    state.ResumeTiming();
    replay.Move(move);
  }
}
BENCHMARK(LongMove)->Iterations(5)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

// The list of every write to the pixel the last step wrote, each line with its event.
void LongWritesList(benchmark::State& state) {
  TRunReplay replay(LongRecord(), 500, 500);
  const TPixelWrite& last = replay.Trace().Lines.Pixels.back();
  std::size_t listed = 0;
  for (auto _ : state) {
    const std::vector<TWordLine> lines = WriteListLines(replay, {last.Column, last.Row});
    listed = lines.size();
    benchmark::DoNotOptimize(lines.data());
  }
  state.counters["writes"] = double(listed);
}
BENCHMARK(LongWritesList)->Iterations(5)->Unit(benchmark::kMillisecond);

// The segment that wrote the pixel under the mouse, marked at every move of the mouse.
void LongMarkOfPixel(benchmark::State& state) {
  TRunReplay replay(LongRecord(), 500, 500);
  const TPixelWrite& last = replay.Trace().Lines.Pixels.back();
  for (auto _ : state) benchmark::DoNotOptimize(replay.MarkOfPixel({last.Column, last.Row}));
}
BENCHMARK(LongMarkOfPixel)->Iterations(5)->Unit(benchmark::kMillisecond);

// The readout of that pixel at the end: the first writes, "and N more", the last.
void LongReadout(benchmark::State& state) {
  const TRunTrace& trace = LongRecord();
  const TPixelWrite& last = trace.Lines.Pixels.back();
  for (auto _ : state)
    benchmark::DoNotOptimize(PixelWordLines(trace, {last.Column, last.Row}, SIZE_MAX).data());
}
BENCHMARK(LongReadout)->Iterations(5)->Unit(benchmark::kMillisecond);

// The step text at the end, as every step shows it.
void LongStepText(benchmark::State& state) {
  TRunReplay replay(LongRecord(), 500, 500);
  for (auto _ : state) benchmark::DoNotOptimize(ReplayStepLines(replay).data());
}
BENCHMARK(LongStepText)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrune::bench
