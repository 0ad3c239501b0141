#pragma once

// The replay of a traced run, step by step: trace -> steps (each pixel write, and each segment
// left out whole) -> the raster as it stood after any step, rebuilt from the trace's writes, with
// what a view marks over it (the segment of the step, its pixels, its lines) and the writes of any
// pixel up to any step.
//
// The trace is the only record: the replay never walks a line again, it writes the pixels the
// walks recorded, in their order and their curves' pens, into a white raster. After the last step
// that raster is the run's picture, byte for byte.
//
// A record may hold LargestTracedPixelWrites writes (a family that never ends), so nothing here
// scans the whole record once the replay is made: steps are found from the segments left out, a
// jump starts from the nearest raster kept on the way (a checkpoint), and the writes of a pixel
// come from a chain made once. RunReplayBench measures each action on a record at that bound.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/PackedImage.h"
#include "plot/RunTrace.h"

namespace kestrune {

// The moves of the replay: one step, one segment or one curve back or forward, the start (the
// white raster) and the end (the run's picture).
enum class TReplayMove : std::uint8_t {
  PixelBack,
  PixelForward,
  SegmentBack,
  SegmentForward,
  CurveBack,
  CurveForward,
  Home,
  End,
};

// A point of the raster's plane: pixel c, r covers c to c + 1 and r to r + 1, its centre is at
// c + 0.5, r + 0.5. A view maps such points to its screen.
struct TRasterPoint {
  double X = 0, Y = 0;
  friend bool operator==(const TRasterPoint&, const TRasterPoint&) = default;
};

// A segment as the overlay marks it at a step.
struct TSegmentMark {
  std::uint32_t Segment = 0;  // index into TLineTrace::Segments
  TScreenPoint P, Q;          // the segment's ends as mapped
  // The ends before rounding, in raster points; none for a line with no ends in space.
  std::optional<TRasterPoint> IdealP, IdealQ;
  // The segment's pixels written up to the step, the current one last; none for one left out.
  std::vector<TScreenPoint> Written;
  // Whether the rasterizer walked it: a segment left out measured nothing.
  bool Walked = false;
};

// What each shape of the overlay stands for. The view strokes each role in a way of its own; the
// colours are in session/ViewRules.h.
enum class TMarkRole : std::uint8_t {
  SegmentBox,        // two corners: the box of the current segment's end pixels
  IdealLine,         // two points: the current segment's ends before rounding
  RoundedLine,       // two points: the centres of its rounded end pixels (walked segments)
  PixelCentres,      // the centres of its pixels written so far
  CurrentPixel,      // two corners: the box of the pixel the step wrote
  HoveredIdealLine,  // the same two for the segment that wrote the pixel under the mouse
  HoveredPixelCentres,
};

struct TMarkShape {
  TMarkRole Role;
  std::vector<TRasterPoint> Points;
  friend bool operator==(const TMarkShape&, const TMarkShape&) = default;
};

// Whether a role is drawn only with the grid, at GridZoom and more: all but the boxes.
bool DrawnWithGrid(TMarkRole role);

// The shapes of the overlay for the current segment and, where the mouse is over a pixel some
// segment wrote, that one, in the order they are drawn: the hovered segment's under the current
// one's, the current pixel on top.
std::vector<TMarkShape> MarkShapes(const TSegmentMark& current, const TSegmentMark* hovered);

// The events of a trace (TRunTrace::ForEachEvent) and a position among them, 0 (nothing drawn
// yet: the raster is white) to Steps() (every event taken: the run's picture). It holds the trace
// by reference and owns the raster it rebuilds; the trace must outlive it and stay as it is.
class TRunReplay {
 public:
  // A raster is kept every this many writes, unless that would take more than CheckpointBytes: a
  // jump writes at most this many pixels after copying one raster in (RunReplayBench: 5,000,000
  // writes on 500 x 500 keep 19 rasters of 750,000 bytes, 14.3 MB, and the dearest jump takes
  // 0.5 ms, against 12 ms from white).
  static constexpr std::size_t CheckpointWrites = std::size_t(1) << 18;
  static constexpr std::size_t CheckpointBytes = std::size_t(32) << 20;

  // The raster has the size of the run's. Starts at the end, showing the whole picture.
  // `checkpointWrites` is for tests that want checkpoints in a small run.
  // Throws std::bad_alloc when memory runs out.
  TRunReplay(const TRunTrace& trace, int width, int height,
             std::size_t checkpointWrites = CheckpointWrites);

  const TRunTrace& Trace() const { return trace_; }
  std::size_t Steps() const { return steps_; }
  std::size_t Position() const { return position_; }
  // The event last taken, the one that brought the raster to where it stands; nullptr at 0.
  const TRunEvent* Current() const { return position_ == 0 ? nullptr : &current_; }
  // The trace's pixel write of the current step; nullptr at 0 and for a segment left out.
  const TPixelWrite* CurrentWrite() const;
  // The segment of the current step; nullptr at 0.
  const TSegmentTrace* CurrentSegment() const;
  // The pixel writes done at the current step.
  std::size_t ShownWrites() const { return position_ == 0 ? 0 : current_.WritesAfter; }

  // The event at `position`, from 1 to Steps().
  TRunEvent EventAt(std::size_t position) const;

  // The position just after the step that made pixel write `write` (an index into the trace's
  // writes); Steps() for one beyond them.
  std::size_t PositionAfterWrite(std::size_t write) const;

  // Takes the raster to where it stood after `position` steps (clamped to Steps()): forward from
  // the present position when that is nearest, else from the nearest checkpoint or white.
  void Seek(std::size_t position);

  // Where a move goes from the present position, and the move itself. A segment or curve on goes
  // to the end of the segment (curve) of the next step; one back to the end of the one before
  // the current step's. Clamped to 0 and Steps().
  std::size_t PositionAfter(TReplayMove move) const;
  void Move(TReplayMove move) { Seek(PositionAfter(move)); }
  std::size_t SegmentForward() const { return PositionAfter(TReplayMove::SegmentForward); }
  std::size_t SegmentBack() const { return PositionAfter(TReplayMove::SegmentBack); }
  std::size_t CurveForward() const { return PositionAfter(TReplayMove::CurveForward); }
  std::size_t CurveBack() const { return PositionAfter(TReplayMove::CurveBack); }

  // The writes to `pixel` that the raster shows after the trace's first `writes` writes (all of
  // them by default), in order, as indices into the trace's writes. The front ends list them all,
  // each going to its event; the readout names the first ones and the last.
  std::vector<std::uint32_t> WritesTo(TScreenPoint pixel, std::size_t writes = SIZE_MAX) const;

  // The current step's segment as the overlay marks it, and the segment that wrote `pixel` last
  // up to the current step (none at 0, or where no line had touched it by then).
  std::optional<TSegmentMark> CurrentMark() const;
  std::optional<TSegmentMark> MarkOfPixel(TScreenPoint pixel) const;

  const TMemoryImage& Raster() const { return raster_; }

  // The memory the replay holds beside the trace: its raster, its checkpoints and its lists.
  std::size_t HeldBytes() const;

 private:
  struct TLeftOutEvent {
    std::uint32_t WritesAfter;
    std::uint32_t Segment;
  };
  TSegmentMark MarkOf(std::uint32_t segment) const;
  // The positions of the first and the last event of a segment that has events.
  std::size_t FirstEventOf(std::uint32_t segment) const;
  std::size_t LastEventOf(std::uint32_t segment) const;
  bool HasEvents(std::uint32_t segment) const;
  void Build(std::size_t checkpointWrites);
  void Clear();
  // Whether Write chains each write to the one before it to its pixel: the opening's pass does.
  enum class TChaining : bool { Off, On };
  void Write(std::size_t first, std::size_t last, TChaining chaining = TChaining::Off);

  const TRunTrace& trace_;
  // The segments left out, in order: with the writes, they are the steps.
  std::vector<TLeftOutEvent> leftOut_;
  std::size_t steps_ = 0;
  std::size_t position_ = 0;
  TRunEvent current_{};
  TMemoryImage raster_;
  // checkpoints_[k] is the raster after (k + 1) * checkpointWrites_ writes.
  std::size_t checkpointWrites_ = 0;
  std::vector<std::vector<std::uint8_t>> checkpoints_;
  // The writes to each pixel as a chain, made on the opening's one pass: the last write to pixel
  // p (row by row) is lastOfPixel_[p], the one before write i to its pixel previousOfPixel_[i].
  static constexpr std::uint32_t NoWrite = UINT32_MAX;
  std::vector<std::uint32_t> lastOfPixel_;
  std::vector<std::uint32_t> previousOfPixel_;
};

// Play: the replay going on by itself, at a speed in steps a second, a pixel, a segment or a
// curve at a time. Each frame it is told how long it has been since the last, and takes the steps
// that time owes, carrying the fraction of a step to the next frame.
class TReplayPlayer {
 public:
  // The speeds a front end offers, in steps a second.
  static constexpr int SlowestSpeed = 1, FastestSpeed = 100000, FirstSpeed = 200;
  // A frame takes no more segment or curve moves than this, so that it keeps the screen's pace.
  static constexpr std::size_t MostMovesAFrame = 1000;

  // Play starts owing nothing.
  void Restart() { owed_ = 0; }
  // Takes `replay` on by what `milliseconds` at `speed` (brought to the speeds offered) owe, `by`
  // PixelForward, SegmentForward or CurveForward: that many steps at once, or that many segments
  // or curves (up to MostMovesAFrame). Returns whether the replay is at its end.
  bool Advance(TRunReplay& replay, double milliseconds, double speed, TReplayMove by);

 private:
  double owed_ = 0;
};

}  // namespace kestrune
