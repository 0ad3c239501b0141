#pragma once

// A traced run: the plot run, performed as Start performs it, with every curve, segment and pixel
// write recorded as it happens -> TRunTrace -> the questions a readout, a replay or the CSV
// (RunTraceCsv.h) asks of it, each answered here once -> words for a learner (RunWords.h).
//
// The trace comes from the drawing itself: each curve goes through DrawPolyline with a recorder
// riding on the walk that writes the raster (engine/LineReceivers.h), so it holds exactly what
// that path computes, including an inner point projected once for the two segments that share it.
// A run started while another draws (a second Start while events run) is recorded into the same
// trace as the next run, so a picture of several runs is recorded as it happened.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/ArithmeticFault.h"
#include "engine/DrawState.h"
#include "engine/LineTrace.h"
#include "plot/PlotRun.h"
#include "plot/RunEntries.h"

namespace kestrune {

// A run that would never end (Fi1 = Fi2 in a host that keeps drawing) is recorded up to this many
// pixel writes, 140 MB of them, and this many segments, 136 MB, whichever comes first; the run
// draws on unrecorded. Without the second, curves outside the raster, whose segments write
// nothing, were recorded at over 1 GB a second, and each time the record's memory doubled the
// window stood still for seconds.
inline constexpr std::size_t LargestTracedPixelWrites = 5'000'000;
inline constexpr std::size_t LargestTracedSegments = 1'000'000;

struct TCurveTrace {
  TFamily Family;
  std::uint32_t Index;  // in its family and run, from 0
  double Parameter;     // Fi for a curve of constant fi, Psi for one of constant psi
  std::uint8_t R, G, B;
  std::uint32_t Run = 0;  // index into TRunTrace::Runs
  // The window mapping the curve was drawn with: a run started while this one drew may have set
  // another since the run's own.
  TWindowMapping Mapping;
};

// Where a fault stopped the run.
enum class TFaultPlace {
  BeforeCurves,   // storing the entries, the window mapping or the projection
  CurvePoints,    // working out the points of the last curve, or advancing its parameter after it
  CurveSegments,  // projecting and mapping the ends of a segment of the last curve
  Unrecorded,     // after recording stopped (TRunTrace::Cut), in a curve the trace does not hold
};

struct TRunFault {
  FaultKind Kind;
  TFaultPlace Place;
  std::uint32_t Curve = 0;    // index into TRunTrace::Curves, for CurvePoints and CurveSegments
  std::uint32_t Segment = 0;  // in its curve, for CurveSegments: the segment whose ends faulted
  TFaultWhy Why;              // the operation, its step and its operands
};

// How a family's parameter runs in a run: from First, by Step, until it passes Last.
struct TFamilyRange {
  double First = 0, Last = 0, Step = 0;
};

// One run of the trace: a Start.
struct TRecordedRun {
  // How many pixel writes the trace held when the run cleared the raster to white, as it does
  // before its first curve; none where it stopped before that. A run started inside another clears
  // the picture the first had drawn so far.
  std::optional<std::size_t> ClearedAfter;
  std::optional<TRunFault> Fault;
  // The range of each family the run began, by TFamily: red, then green.
  std::array<std::optional<TFamilyRange>, 2> Families;
};

// One event of a run, in the order they happened: a pixel written, or a segment left out whole.
struct TRunEvent {
  std::uint32_t Segment;      // index into TLineTrace::Segments
  std::uint32_t WritesAfter;  // pixel writes done once this event has happened
  bool LeftOut;               // the segment's one event; else it wrote pixel WritesAfter - 1
};

// The writes to one pixel among a first part of the trace's writes.
struct TPixelHistory {
  const TPixelWrite* First = nullptr;  // nullptr where there were none
  const TPixelWrite* Last = nullptr;
  std::size_t Count = 0;
};

// A position in the plane as the window mapping takes it to the raster, before it is rounded to
// the pixel: the engine's own extended value, stored as a double.
struct TUnroundedPixel {
  double Column, Row;
};

struct TRunTrace {
  std::vector<TRecordedRun> Runs;
  std::vector<TCurveTrace> Curves;
  // Its segments' Curve is an index into Curves. The segments of a curve follow one another, in
  // the order of the curves.
  TLineTrace Lines;

  // Empties the trace for a new picture, keeping its memory: a trace reused run after run spares
  // the fresh pages a new one costs (RunTraceBench, default run: 1.5 x the plain run into a
  // reused trace, 3 x and more into a fresh one).
  void Clear(std::size_t largestPixelWrites = LargestTracedPixelWrites);

  // Whether recording stopped at the limit of pixel writes (or for want of memory) while the
  // picture drew on.
  bool Cut() const { return Lines.Full; }

  const TCurveTrace& CurveOf(const TSegmentTrace& segment) const { return Curves[segment.Curve]; }

  // The events in the order they happened: a segment's writes follow it, as the rasterizer made
  // them; a segment left out is one event. A segment that was begun but got no pixel, because
  // recording stopped, is no event.
  void ForEachEvent(const std::function<void(const TRunEvent&)>& visit) const;

  // The first write the raster still shows once the first `writes` writes are done: the one
  // after the last clear of the raster before them.
  std::size_t FirstShownWrite(std::size_t writes) const;

  // The writes to the pixel that the raster shows after the first `writes` writes of the trace
  // (all of them by default).
  TPixelHistory WritesTo(TScreenPoint pixel, std::size_t writes = SIZE_MAX) const;

  // The pixels the segment wrote, from its step 0; none for a segment left out.
  std::span<const TPixelWrite> WritesOf(std::uint32_t segment) const;

  // The curves of a family in a run, and the segments of a curve.
  std::size_t CurvesIn(std::uint32_t run, TFamily family) const;
  // How many curves the family would have had, had the run drawn it to its end: its values
  // summed one by one as the run sums them. None where the run never began the family, or where
  // the family never ends (its value stops changing when a step is added).
  std::optional<std::size_t> FamilyTotal(std::uint32_t run, TFamily family) const;
  std::size_t SegmentsOf(std::uint32_t curve) const;

  // The ends of a segment that has them in space, P and Q, before they were rounded to pixels.
  TUnroundedPixel UnroundedP(const TSegmentTrace& segment) const;
  TUnroundedPixel UnroundedQ(const TSegmentTrace& segment) const;

  // Every write to the pixel that the raster shows after the first `writes` writes, in order, as
  // indices into Lines.Pixels.
  std::vector<std::size_t> WriteIndicesTo(TScreenPoint pixel, std::size_t writes = SIZE_MAX) const;

  // The events of the trace (ForEachEvent), and the one that made pixel write `write`, counted
  // from 1: the replay's position just after it.
  std::size_t Events() const;
  std::size_t EventOfWrite(std::size_t write) const;
};

// Performs the run as PlotRun does, drawing into the state's raster and asking the same of the
// host, and records it into `trace` after whatever it holds, as its next run. A run the host
// starts while events run may record into the same trace. A fault ends the run, is recorded with
// the raster as it stood, and propagates as ArithmeticFault.
void RecordRun(TDrawState& state, const TRunEntries& entries, TPlotHost& host, TRunTrace& trace);
void RecordRun(TDrawState& state, double Alfa, double Beta, TPlotHost& host, TRunTrace& trace);

// RecordRun taken one curve at a time (TSteppedRun): the first Step() stores the entries and
// records the run into `trace` after whatever it holds; each Step() draws and records one curve,
// and the caller lets events run between them, as RecordRun has the host run them. A fault is
// recorded and propagates as ArithmeticFault from the Step() it happened in. RecordRun is this run
// with ProcessEvents between the steps.
class TRecordingRun {
 public:
  TRecordingRun(TDrawState& state, const TRunEntries& entries, TPlotHost& host, TRunTrace& trace);
  ~TRecordingRun();
  TRecordingRun(const TRecordingRun&) = delete;
  TRecordingRun& operator=(const TRecordingRun&) = delete;

  // False once the run has ended (or faulted), with nothing drawn.
  bool Step();

 private:
  class TRecorder;
  std::unique_ptr<TRecorder> recorder_;
};

// A trace of one run on its own: the trace is emptied first, and a fault does not propagate.
// Throws std::bad_alloc when memory runs out.
TRunTrace TraceRun(TDrawState& state, const TRunEntries& entries, TPlotHost& host,
                   std::size_t largestPixelWrites = LargestTracedPixelWrites);
TRunTrace TraceRun(TDrawState& state, double Alfa, double Beta, TPlotHost& host,
                   std::size_t largestPixelWrites = LargestTracedPixelWrites);
void TraceRun(TDrawState& state, const TRunEntries& entries, TPlotHost& host, TRunTrace& trace,
              std::size_t largestPixelWrites = LargestTracedPixelWrites);

}  // namespace kestrune
