#include "plot/RunReplay.h"

#include <algorithm>
#include <cstring>

#include "engine/LineReceivers.h"

namespace kestrune {

TRunReplay::TRunReplay(const TRunTrace& trace, int width, int height, std::size_t checkpointWrites)
    : trace_(trace) {
  // The events as TRunTrace::ForEachEvent makes them: a segment left out comes after the writes
  // of the segments before it, and the writes are in the order of their segments.
  const std::vector<TSegmentTrace>& segments = trace.Lines.Segments;
  const std::vector<TPixelWrite>& pixels = trace.Lines.Pixels;
  const std::size_t writes = pixels.size();
  for (std::size_t s = 0; s < segments.size(); ++s) {
    if (!segments[s].LeftOutBecause) continue;
    const auto before = std::partition_point(pixels.begin(), pixels.end(),
                                             [&](const TPixelWrite& w) { return w.Segment < s; });
    leftOut_.push_back(
        {static_cast<std::uint32_t>(before - pixels.begin()), static_cast<std::uint32_t>(s)});
  }
  steps_ = writes + leftOut_.size();
  raster_.SetRasterSize(width, height);
  Build(checkpointWrites);
}

const TPixelWrite* TRunReplay::CurrentWrite() const {
  const TRunEvent* step = Current();
  return step == nullptr || step->LeftOut ? nullptr : &trace_.Lines.Pixels[step->WritesAfter - 1];
}

const TSegmentTrace* TRunReplay::CurrentSegment() const {
  const TRunEvent* step = Current();
  return step == nullptr ? nullptr : &trace_.Lines.Segments[step->Segment];
}

// The k-th segment left out is event WritesAfter + k + 1: after its writes and the k before it.
TRunEvent TRunReplay::EventAt(std::size_t position) const {
  const TLeftOutEvent* base = leftOut_.data();
  const auto before =
      std::partition_point(leftOut_.begin(), leftOut_.end(), [&](const TLeftOutEvent& e) {
        return e.WritesAfter + static_cast<std::size_t>(&e - base) + 1 < position;
      });
  const auto k = static_cast<std::size_t>(before - leftOut_.begin());
  if (before != leftOut_.end() && before->WritesAfter + k + 1 == position)
    return {before->Segment, before->WritesAfter, true};
  const std::size_t write = position - 1 - k;
  return {trace_.Lines.Pixels[write].Segment, static_cast<std::uint32_t>(write + 1), false};
}

// A segment left out after `write` writes comes before write `write`.
std::size_t TRunReplay::PositionAfterWrite(std::size_t write) const {
  if (write >= trace_.Lines.Pixels.size()) return steps_;
  const auto before =
      std::upper_bound(leftOut_.begin(), leftOut_.end(), write,
                       [](std::size_t w, const TLeftOutEvent& e) { return w < e.WritesAfter; });
  return write + 1 + static_cast<std::size_t>(before - leftOut_.begin());
}

// One pass over the record, keeping the raster every checkpointWrites_ writes and chaining each
// write to the one before it to its pixel. A run started
// inside another cleared the raster between two writes: the raster after n writes shows the writes
// from the last clear before the n-th on (TRunTrace::FirstShownWrite).
void TRunReplay::Build(std::size_t checkpointWrites) {
  const std::size_t writes = trace_.Lines.Pixels.size();
  const std::size_t rasterBytes = raster_.Bytes().size();
  checkpointWrites_ = std::max<std::size_t>(checkpointWrites, 1);
  if (rasterBytes > 0)
    checkpointWrites_ = std::max(checkpointWrites_, writes * rasterBytes / CheckpointBytes + 1);
  std::vector<std::size_t> clears;
  for (const TRecordedRun& run : trace_.Runs)
    if (run.ClearedAfter) clears.push_back(*run.ClearedAfter);
  std::sort(clears.begin(), clears.end());

  lastOfPixel_.assign(
      static_cast<std::size_t>(raster_.Width()) * static_cast<std::size_t>(raster_.Height()),
      NoWrite);
  previousOfPixel_.resize(writes);
  Clear();
  checkpoints_.reserve(writes / checkpointWrites_);
  auto clear = clears.begin();
  for (std::size_t n = 0; n < writes;) {
    if (clear != clears.end() && *clear <= n) Clear();
    while (clear != clears.end() && *clear <= n) ++clear;
    const std::size_t next = std::min(writes, (n / checkpointWrites_ + 1) * checkpointWrites_);
    const std::size_t stop = clear != clears.end() ? std::min(next, *clear) : next;
    Write(n, stop, TChaining::On);
    n = stop;
    if (n == next && n < writes) checkpoints_.push_back(raster_.Bytes());
  }
  position_ = steps_;
  if (steps_ > 0) current_ = EventAt(steps_);
  if (trace_.FirstShownWrite(writes) == writes) Clear();
}

// From wherever the raster stands, the cheapest of three starts: the present raster (forward
// only, and only where no clear lies between), the last checkpoint at or before the writes
// wanted, and white.
void TRunReplay::Seek(std::size_t position) {
  position = std::min(position, steps_);
  const std::size_t before = ShownWrites();
  const std::size_t after = position == 0 ? 0 : EventAt(position).WritesAfter;
  const std::size_t first = trace_.FirstShownWrite(after);
  // Checkpoint k holds the raster after (k + 1) * checkpointWrites_ writes; one after the last
  // clear shows the same writes as the raster wanted.
  std::size_t kept = std::min(after / checkpointWrites_, checkpoints_.size());
  if (kept > 0 && kept * checkpointWrites_ <= first) kept = 0;
  const std::size_t start = kept > 0 ? kept * checkpointWrites_ : first;
  if (after >= before && trace_.FirstShownWrite(before) == first &&
      after - before <= after - start) {
    Write(before, after);
  } else if (kept > 0) {
    const std::vector<std::uint8_t>& checkpoint = checkpoints_[kept - 1];
    std::memcpy(raster_.ScanLine(0), checkpoint.data(), checkpoint.size());
    Write(start, after);
  } else {
    Clear();
    Write(first, after);
  }
  position_ = position;
  if (position > 0) current_ = EventAt(position);
}

void TRunReplay::Clear() {
  if (!raster_.Bytes().empty()) std::memset(raster_.ScanLine(0), 255, raster_.Bytes().size());
}

// Writes pixel writes [first, last) in their curves' pens through the run's own raster writer,
// and where asked chains each to the write before it to the same pixel. A trace of a larger
// raster than this one writes nothing outside it.
void TRunReplay::Write(std::size_t first, std::size_t last, TChaining chaining) {
  const bool chain = chaining == TChaining::On;
  const std::vector<TPixelWrite>& pixels = trace_.Lines.Pixels;
  const std::vector<TSegmentTrace>& segments = trace_.Lines.Segments;
  // The pen is looked up once a segment, not once a write: with the segments left out found by
  // a search, RunReplayBench's LongOpen (5,000,000 writes) went from 46 to 44 ms.
  std::uint32_t segment = UINT32_MAX;
  TRasterWriter writer(raster_, 0, 0, 0);
  for (std::size_t i = first; i < last; ++i) {
    const TPixelWrite& write = pixels[i];
    if (write.Column >= raster_.Width() || write.Row >= raster_.Height()) {
      if (chain) previousOfPixel_[i] = NoWrite;
      continue;
    }
    if (chain) {
      std::uint32_t& lastOfPixel = lastOfPixel_[static_cast<std::size_t>(write.Row) *
                                                    static_cast<std::size_t>(raster_.Width()) +
                                                static_cast<std::size_t>(write.Column)];
      previousOfPixel_[i] = lastOfPixel;
      lastOfPixel = static_cast<std::uint32_t>(i);
    }
    if (write.Segment != segment) {
      segment = write.Segment;
      const TCurveTrace& curve = trace_.CurveOf(segments[segment]);
      writer = TRasterWriter(raster_, curve.R, curve.G, curve.B);
    }
    writer.Plot(writer.Row(write.Row), write.Column);
  }
}

bool TRunReplay::HasEvents(std::uint32_t segment) const {
  return trace_.Lines.Segments[segment].LeftOutBecause || !trace_.WritesOf(segment).empty();
}

std::size_t TRunReplay::FirstEventOf(std::uint32_t segment) const {
  if (!trace_.Lines.Segments[segment].LeftOutBecause)
    return PositionAfterWrite(trace_.Lines.Segments[segment].FirstPixel);
  const auto found =
      std::lower_bound(leftOut_.begin(), leftOut_.end(), segment,
                       [](const TLeftOutEvent& e, std::uint32_t s) { return e.Segment < s; });
  return found->WritesAfter + static_cast<std::size_t>(found - leftOut_.begin()) + 1;
}

std::size_t TRunReplay::LastEventOf(std::uint32_t segment) const {
  if (trace_.Lines.Segments[segment].LeftOutBecause) return FirstEventOf(segment);
  const std::span<const TPixelWrite> writes = trace_.WritesOf(segment);
  return PositionAfterWrite(static_cast<std::size_t>(&writes.back() - trace_.Lines.Pixels.data()));
}

// A segment or curve forward ends with the last event of the group of the next step; one back
// ends just before the first event of the current step's. A curve's segments follow one another.
std::size_t TRunReplay::PositionAfter(TReplayMove move) const {
  const std::vector<TSegmentTrace>& segments = trace_.Lines.Segments;
  const bool forward = move == TReplayMove::PixelForward || move == TReplayMove::SegmentForward ||
                       move == TReplayMove::CurveForward;
  if (move == TReplayMove::End || (forward && position_ >= steps_)) return steps_;
  if (move == TReplayMove::Home || (!forward && position_ == 0)) return 0;
  if (move == TReplayMove::PixelBack) return position_ - 1;
  if (move == TReplayMove::PixelForward) return position_ + 1;
  std::uint32_t segment = forward ? EventAt(position_ + 1).Segment : current_.Segment;
  const bool curve = move == TReplayMove::CurveForward || move == TReplayMove::CurveBack;
  if (forward) {
    while (curve && segment + 1 < segments.size() &&
           segments[segment + 1].Curve == segments[segment].Curve && HasEvents(segment + 1))
      ++segment;
    return LastEventOf(segment);
  }
  while (curve && segment > 0 && segments[segment - 1].Curve == segments[segment].Curve &&
         HasEvents(segment - 1))
    --segment;
  return FirstEventOf(segment) - 1;
}

// Back along the pixel's chain from its last write, past those after the first `writes`, to the
// last clear before them.
std::vector<std::uint32_t> TRunReplay::WritesTo(TScreenPoint pixel, std::size_t writes) const {
  std::vector<std::uint32_t> found;
  if (pixel.x < 0 || pixel.y < 0 || pixel.x >= raster_.Width() || pixel.y >= raster_.Height())
    return found;
  const std::size_t shown = std::min(writes, trace_.Lines.Pixels.size());
  const std::size_t first = trace_.FirstShownWrite(shown);
  for (std::uint32_t i =
           lastOfPixel_[static_cast<std::size_t>(pixel.y) * raster_.Width() + pixel.x];
       i != NoWrite && i >= first; i = previousOfPixel_[i])
    if (i < shown) found.push_back(i);
  std::reverse(found.begin(), found.end());
  return found;
}

TSegmentMark TRunReplay::MarkOf(std::uint32_t index) const {
  const TSegmentTrace& segment = trace_.Lines.Segments[index];
  TSegmentMark mark;
  mark.Segment = index;
  mark.P = segment.PPixel;
  mark.Q = segment.QPixel;
  mark.Walked = !segment.LeftOutBecause.has_value();
  if (segment.InSpace) {
    // An unrounded position c lands on pixel c's centre: its block spans c - 0.5 to c + 0.5.
    const auto ideal = [](TUnroundedPixel pixel) {
      return TRasterPoint{pixel.Column + 0.5, pixel.Row + 0.5};
    };
    mark.IdealP = ideal(trace_.UnroundedP(segment));
    mark.IdealQ = ideal(trace_.UnroundedQ(segment));
  }
  const std::size_t shown = ShownWrites();
  for (const TPixelWrite& write : trace_.WritesOf(index)) {
    if (static_cast<std::size_t>(&write - trace_.Lines.Pixels.data()) >= shown) break;
    mark.Written.push_back({write.Column, write.Row});
  }
  return mark;
}

std::optional<TSegmentMark> TRunReplay::CurrentMark() const {
  if (position_ == 0) return std::nullopt;
  return MarkOf(current_.Segment);
}

std::optional<TSegmentMark> TRunReplay::MarkOfPixel(TScreenPoint pixel) const {
  if (position_ == 0) return std::nullopt;
  // The last write by then, without listing the others.
  const std::size_t shown = ShownWrites();
  const std::size_t first = trace_.FirstShownWrite(shown);
  if (pixel.x < 0 || pixel.y < 0 || pixel.x >= raster_.Width() || pixel.y >= raster_.Height())
    return std::nullopt;
  for (std::uint32_t i =
           lastOfPixel_[static_cast<std::size_t>(pixel.y) * raster_.Width() + pixel.x];
       i != NoWrite && i >= first; i = previousOfPixel_[i])
    if (i < shown) return MarkOf(trace_.Lines.Pixels[i].Segment);
  return std::nullopt;
}

std::size_t TRunReplay::HeldBytes() const {
  std::size_t bytes = raster_.Bytes().size() + leftOut_.size() * sizeof(TLeftOutEvent) +
                      (lastOfPixel_.size() + previousOfPixel_.size()) * sizeof(std::uint32_t);
  for (const std::vector<std::uint8_t>& checkpoint : checkpoints_) bytes += checkpoint.size();
  return bytes;
}

bool DrawnWithGrid(TMarkRole role) {
  return role != TMarkRole::SegmentBox && role != TMarkRole::CurrentPixel;
}

std::vector<TMarkShape> MarkShapes(const TSegmentMark& current, const TSegmentMark* hovered) {
  const auto centre = [](TScreenPoint pixel) { return TRasterPoint{pixel.x + 0.5, pixel.y + 0.5}; };
  const auto centres = [&](const TSegmentMark& mark) {
    std::vector<TRasterPoint> points;
    points.reserve(mark.Written.size());
    for (const TScreenPoint pixel : mark.Written) points.push_back(centre(pixel));
    return points;
  };
  // The area of raster pixels from `first` to `last`, ends included.
  const auto box = [](TScreenPoint first, TScreenPoint last) {
    return std::vector<TRasterPoint>{
        {double(std::min(first.x, last.x)), double(std::min(first.y, last.y))},
        {double(std::max(first.x, last.x) + 1), double(std::max(first.y, last.y) + 1)}};
  };
  std::vector<TMarkShape> shapes{{TMarkRole::SegmentBox, box(current.P, current.Q)}};
  if (hovered != nullptr) {
    shapes.push_back({TMarkRole::HoveredPixelCentres, centres(*hovered)});
    if (hovered->IdealP && hovered->IdealQ)
      shapes.push_back({TMarkRole::HoveredIdealLine, {*hovered->IdealP, *hovered->IdealQ}});
  }
  shapes.push_back({TMarkRole::PixelCentres, centres(current)});
  if (current.IdealP && current.IdealQ)
    shapes.push_back({TMarkRole::IdealLine, {*current.IdealP, *current.IdealQ}});
  // Over the ideal line, so that where the two meet both still show.
  if (current.Walked)
    shapes.push_back({TMarkRole::RoundedLine, {centre(current.P), centre(current.Q)}});
  if (!current.Written.empty())
    shapes.push_back(
        {TMarkRole::CurrentPixel, box(current.Written.back(), current.Written.back())});
  return shapes;
}

bool TReplayPlayer::Advance(TRunReplay& replay, double milliseconds, double speed, TReplayMove by) {
  const double stepsASecond =
      speed >= SlowestSpeed ? std::min<double>(speed, FastestSpeed) : double(SlowestSpeed);
  // A frame after a long wait owes at most the whole run; no time, or a clock gone back, nothing.
  if (milliseconds > 0) owed_ += stepsASecond * milliseconds / 1000;
  owed_ = std::min(owed_, static_cast<double>(replay.Steps()) + 1);
  const auto steps = static_cast<std::size_t>(owed_);
  owed_ -= static_cast<double>(steps);
  if (by == TReplayMove::SegmentForward || by == TReplayMove::CurveForward) {
    for (std::size_t i = 0;
         i < std::min(steps, MostMovesAFrame) && replay.Position() < replay.Steps(); ++i)
      replay.Move(by);
  } else {
    replay.Seek(replay.Position() + std::min(steps, replay.Steps() - replay.Position()));
  }
  return replay.Position() == replay.Steps();
}

}  // namespace kestrune
