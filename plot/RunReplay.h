#pragma once

// The replay of a traced run, step by step: trace -> steps (each pixel write, and each segment
// left out whole) -> the raster as it stood after any step, rebuilt from the trace's writes.
//
// The trace is the only record: the replay never walks a line again, it writes the pixels the
// walks recorded, in their order and their curves' pens, into a white raster. After the last step
// that raster is the run's picture, byte for byte.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/PackedImage.h"
#include "plot/RunTrace.h"

namespace kestrune {

// The events of a trace (TRunTrace::ForEachEvent) and a position among them, 0 (nothing drawn
// yet: the raster is white) to Steps() (every event taken: the run's picture). It holds the trace
// by reference and owns the raster it rebuilds; the trace must outlive it.
class TRunReplay {
 public:
  // The raster has the size of the run's. Starts at the end, showing the whole picture.
  // Throws std::bad_alloc when memory runs out.
  TRunReplay(const TRunTrace& trace, int width, int height);

  const TRunTrace& Trace() const { return trace_; }
  std::size_t Steps() const { return steps_.size(); }
  std::size_t Position() const { return position_; }
  // The event last taken, the one that brought the raster to where it stands; nullptr at 0.
  const TRunEvent* Current() const;
  // The trace's pixel write of the current step; nullptr at 0 and for a segment left out.
  const TPixelWrite* CurrentWrite() const;
  // The segment of the current step; nullptr at 0.
  const TSegmentTrace* CurrentSegment() const;

  // The position just after the step that made pixel write `write` (an index into the trace's
  // writes); Steps() for one beyond them.
  std::size_t PositionAfterWrite(std::size_t write) const;

  // Takes the raster to where it stood after `position` steps (clamped to Steps()). Forward from
  // the present position it writes only the steps in between; backward it starts from white.
  void Seek(std::size_t position);

  // The positions one segment or one curve on, or back: the end of the segment (curve) of the
  // next step, or the end of the one before the current step's. Clamped to 0 and Steps().
  std::size_t SegmentForward() const;
  std::size_t SegmentBack() const;
  std::size_t CurveForward() const;
  std::size_t CurveBack() const;

  const TMemoryImage& Raster() const { return raster_; }

 private:
  template <typename SameGroup>
  std::size_t GroupForward(SameGroup same) const;
  template <typename SameGroup>
  std::size_t GroupBack(SameGroup same) const;
  void Clear();
  void Write(std::size_t first, std::size_t last);

  const TRunTrace& trace_;
  std::vector<TRunEvent> steps_;
  std::size_t position_ = 0;
  TMemoryImage raster_;
};

}  // namespace kestrune
