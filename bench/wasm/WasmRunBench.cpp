// The run of the initial entries on 500 × 500, the picture a first Start draws, timed inside the
// WebAssembly program under node: the raster cleared and every curve drawn, as PlotRunBench times
// it natively. Prints the median, the fastest and the slowest of RUNS runs (default 200) after a
// few unmeasured ones that let node compile the code at its highest tier. bench/wasm-run builds
// and runs it.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/DrawState.h"
#include "engine/PackedImage.h"
#include "plot/PlotRun.h"
#include "plot/RunEntries.h"

int main(int argc, char** argv) {
  using namespace kestrune;
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  constexpr int WarmUp = 20;

  TMemoryImage image;
  TDrawState state(image);
  state.SetImageSize(500, 500);
  THeadlessHost host;
  std::vector<double> milliseconds;
  for (int i = 0; i < WarmUp + runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    state.ClearImage(255, 255, 255);
    PlotRun(state, TRunEntries{}, host);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (i >= WarmUp) milliseconds.push_back(took.count());
  }
  std::sort(milliseconds.begin(), milliseconds.end());
  const double median =
      milliseconds.size() % 2 == 1
          ? milliseconds[milliseconds.size() / 2]
          : (milliseconds[milliseconds.size() / 2 - 1] + milliseconds[milliseconds.size() / 2]) / 2;
  // Integer microseconds: the text needs no locale and no floating-point formatting.
  const auto micro = [](double ms) {
    return std::to_string(static_cast<long long>(ms * 1000 + 0.5));
  };
  std::printf("initial run on 500x500, %d runs: median %s us, fastest %s us, slowest %s us\n", runs,
              micro(median).c_str(), micro(milliseconds.front()).c_str(),
              micro(milliseconds.back()).c_str());
  return 0;
}
