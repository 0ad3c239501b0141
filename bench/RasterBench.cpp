// ClearImage against a plain memset of the same bytes.

#include <cstring>

#include "bench/BenchSupport.h"

namespace kestrune::bench {
namespace {

// Measures filling a whole square raster with ClearImage, in white and in a red, with memset as
// the yardstick. White has three equal channels, so one repeated byte can make it; 200, 0, 0
// cannot be made that way, and the two figures show whether the colour matters.
void ClearImageWhite(benchmark::State& state) {
  TWhiteCanvas canvas(int(state.range(0)), int(state.range(0)));
  for (auto _ : state) {
    canvas.state.ClearImage(255, 255, 255);
    benchmark::DoNotOptimize(canvas.image.Bytes().data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(canvas.image.Bytes().size()));
}

void ClearImageRed(benchmark::State& state) {
  TWhiteCanvas canvas(int(state.range(0)), int(state.range(0)));
  for (auto _ : state) {
    canvas.state.ClearImage(200, 0, 0);
    benchmark::DoNotOptimize(canvas.image.Bytes().data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(canvas.image.Bytes().size()));
}

void Memset(benchmark::State& state) {
  TWhiteCanvas canvas(int(state.range(0)), int(state.range(0)));
  // One memset covers the whole raster only because row 0 starts the block and the other rows
  // follow it without a break.
  auto* bytes = canvas.image.ScanLine(0);
  const std::size_t size = canvas.image.Bytes().size();
  for (auto _ : state) {
    std::memset(bytes, 255, size);
    benchmark::DoNotOptimize(bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(size));
}

// The arguments are sides, so 2000 means sixteen times the pixels of 500.
BENCHMARK(ClearImageWhite)->Apply(Spread)->Arg(500)->Arg(2000);
BENCHMARK(ClearImageRed)->Apply(Spread)->Arg(500)->Arg(2000);
BENCHMARK(Memset)->Apply(Spread)->Arg(500)->Arg(2000);

}  // namespace
}  // namespace kestrune::bench
