// DrawLine, one long line for each case of the rasterizer on a 500 by 500 raster, and a fan of
// lines from one corner to every pixel of the two far edges.

#include "bench/BenchSupport.h"

namespace kestrune::bench {
namespace {

struct TLineCase {
  const char* name;
  TScreenPoint P, Q;
};

// Every line has about 500 pixels.
const TLineCase LineCases[] = {
    {"point", {250, 250}, {250, 250}},
    {"down", {250, 0}, {250, 499}},
    {"up", {250, 499}, {250, 0}},
    {"horizontal", {0, 250}, {499, 250}},
    {"diagonal down", {0, 0}, {499, 499}},
    {"diagonal up", {0, 499}, {499, 0}},
    {"shallow down", {0, 100}, {499, 400}},
    {"steep down", {100, 0}, {400, 499}},
    {"shallow up", {0, 400}, {499, 100}},
    {"steep up", {100, 499}, {400, 0}},
    {"swapped shallow down", {499, 400}, {0, 100}},
    {"rejected", {0, 0}, {500, 499}},
};

void DrawLineCase(benchmark::State& state, TLineCase line) {
  TWhiteCanvas canvas(500, 500);
  for (auto _ : state) {
    canvas.state.DrawLine(line.P, line.Q, 200, 0, 0);
    benchmark::ClobberMemory();
  }
}

// 999 lines from the top left corner to every pixel of the right and bottom edges: all four
// walks' directions but the upward ones, with every slope between 0 and infinity.
void DrawLineFan(benchmark::State& state) {
  TWhiteCanvas canvas(500, 500);
  for (auto _ : state) {
    for (int i = 0; i < 500; ++i) canvas.state.DrawLine({0, 0}, {499, i}, 0, 200, 0);
    for (int i = 0; i < 499; ++i) canvas.state.DrawLine({0, 0}, {i, 499}, 0, 200, 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 999);
}

const bool Registered = [] {
  for (const TLineCase& line : LineCases)
    benchmark::RegisterBenchmark((std::string("DrawLine/") + line.name).c_str(), DrawLineCase, line)
        ->Apply(Spread);
  benchmark::RegisterBenchmark("DrawLine/fan from a corner", DrawLineFan)->Apply(Spread);
  return true;
}();

}  // namespace
}  // namespace kestrune::bench
