#pragma once

// A traced run: the plot run, performed as Start performs it, with every curve, segment and pixel
// write recorded as it happens -> TRunTrace -> a readout of any pixel, or CSV (RunTraceCsv.h).
//
// The trace comes from the drawing itself: each curve goes through DrawPolyline with a recorder
// beside the raster (engine/LineTrace.h), so it holds exactly what that path computes, including
// an inner point projected once for the two segments that share it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/ArithmeticFault.h"
#include "engine/DrawState.h"
#include "engine/LineTrace.h"
#include "plot/PlotRun.h"
#include "plot/RunEntries.h"

namespace kestrune {

// A run that would never end (Fi1 = Fi2 in a host that keeps drawing) is recorded up to this many
// pixel writes, 140 MB of them, and stopped there.
inline constexpr std::size_t LargestTracedPixelWrites = 5'000'000;

struct TCurveTrace {
  TFamily Family;
  std::uint32_t Index;  // in its family, from 0
  double Parameter;     // Fi for a curve of constant fi, Psi for one of constant psi
  std::uint8_t R, G, B;
};

// Where a fault stopped the run.
enum class TFaultPlace {
  BeforeCurves,   // storing the entries, the window mapping or the projection
  CurvePoints,    // working out the points of the last curve
  CurveSegments,  // projecting and mapping the ends of a segment of the last curve
};

struct TRunFault {
  FaultKind Kind;
  TFaultPlace Place;
  std::uint32_t Curve = 0;    // index into TRunTrace::Curves, unless BeforeCurves
  std::uint32_t Segment = 0;  // in its curve, for CurveSegments: the segment whose ends faulted
};

struct TRunTrace {
  std::vector<TCurveTrace> Curves;
  // Its segments' Curve is an index into Curves.
  TLineTrace Lines;
  std::optional<TRunFault> Fault;
  // Whether the run was stopped at the trace's limit of pixel writes.
  bool Cut = false;

  const TCurveTrace& CurveOf(const TSegmentTrace& segment) const { return Curves[segment.Curve]; }
};

// Performs the run as PlotRun does, drawing into the state's raster and asking the same of the
// host, and returns what it did. A fault does not propagate: it ends the run and is recorded,
// with the raster as it stood. A second run the host starts while events run is not traced.
// Throws std::bad_alloc when memory runs out.
TRunTrace TraceRun(TDrawState& state, const TRunEntries& entries, TPlotHost& host,
                   std::size_t largestPixelWrites = LargestTracedPixelWrites);
TRunTrace TraceRun(TDrawState& state, double Alfa, double Beta, TPlotHost& host,
                   std::size_t largestPixelWrites = LargestTracedPixelWrites);
// The same, recording into `trace`, which is emptied first but keeps its memory: a trace reused
// run after run spares the fresh pages a new one costs (RunTraceBench, default run: 1.5 x the
// plain run into a reused trace, 3 x and more into a fresh one).
void TraceRun(TDrawState& state, const TRunEntries& entries, TPlotHost& host, TRunTrace& trace,
              std::size_t largestPixelWrites = LargestTracedPixelWrites);

// For each pixel of a raster, the index into trace.Lines.Pixels of its last write, or NoWrite:
// a readout that answers every pixel without searching the trace.
class TLastWrites {
 public:
  static constexpr std::uint32_t NoWrite = 0xFFFFFFFF;

  TLastWrites(const TRunTrace& trace, int width, int height);

  // nullptr where the run wrote nothing, or outside the raster.
  const TPixelWrite* At(TScreenPoint pixel) const;

 private:
  const TRunTrace& trace_;
  int width_, height_;
  std::vector<std::uint32_t> last_;
};

}  // namespace kestrune
