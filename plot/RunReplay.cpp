#include "plot/RunReplay.h"

#include <algorithm>
#include <cstring>

#include "engine/LineReceivers.h"

namespace kestrune {

TRunReplay::TRunReplay(const TRunTrace& trace, int width, int height) : trace_(trace) {
  steps_.reserve(trace.Lines.Pixels.size() + trace.Lines.Segments.size());
  trace.ForEachEvent([this](const TRunEvent& event) { steps_.push_back(event); });
  raster_.SetRasterSize(width, height);
  Clear();
  Seek(steps_.size());
}

const TRunEvent* TRunReplay::Current() const {
  return position_ == 0 ? nullptr : &steps_[position_ - 1];
}

const TPixelWrite* TRunReplay::CurrentWrite() const {
  const TRunEvent* step = Current();
  return step == nullptr || step->LeftOut ? nullptr : &trace_.Lines.Pixels[step->WritesAfter - 1];
}

const TSegmentTrace* TRunReplay::CurrentSegment() const {
  const TRunEvent* step = Current();
  return step == nullptr ? nullptr : &trace_.Lines.Segments[step->Segment];
}

// Steps are in the order of the writes: the first step with `write + 1` writes done is the one
// that made it, as a segment left out after it has the same count.
std::size_t TRunReplay::PositionAfterWrite(std::size_t write) const {
  const auto step = std::lower_bound(
      steps_.begin(), steps_.end(), write + 1,
      [](const TRunEvent& s, std::size_t writes) { return s.WritesAfter < writes; });
  return step == steps_.end() ? steps_.size() : static_cast<std::size_t>(step - steps_.begin()) + 1;
}

// A run started inside another cleared the raster between two writes; going past that clear
// starts from white too.
void TRunReplay::Seek(std::size_t position) {
  position = std::min(position, steps_.size());
  const std::size_t before = position_ == 0 ? 0 : steps_[position_ - 1].WritesAfter;
  const std::size_t after = position == 0 ? 0 : steps_[position - 1].WritesAfter;
  const std::size_t first = trace_.FirstShownWrite(after);
  if (after >= before && trace_.FirstShownWrite(before) == first) {
    Write(before, after);
  } else {
    Clear();
    Write(first, after);
  }
  position_ = position;
}

void TRunReplay::Clear() {
  if (!raster_.Bytes().empty()) std::memset(raster_.ScanLine(0), 255, raster_.Bytes().size());
}

// Writes pixel writes [first, last) in their curves' pens through the run's own raster writer. A
// trace of a larger raster than this one writes nothing outside it.
void TRunReplay::Write(std::size_t first, std::size_t last) {
  const std::vector<TPixelWrite>& pixels = trace_.Lines.Pixels;
  const std::vector<TSegmentTrace>& segments = trace_.Lines.Segments;
  for (std::size_t i = first; i < last; ++i) {
    const TPixelWrite& write = pixels[i];
    if (write.Column >= raster_.Width() || write.Row >= raster_.Height()) continue;
    const TCurveTrace& curve = trace_.CurveOf(segments[write.Segment]);
    TRasterWriter writer(raster_, curve.R, curve.G, curve.B);
    writer.Plot(writer.Row(write.Row), write.Column);
  }
}

// From the next step, on to the last step of its group.
template <typename SameGroup>
std::size_t TRunReplay::GroupForward(SameGroup same) const {
  if (position_ >= steps_.size()) return steps_.size();
  std::size_t position = position_ + 1;
  while (position < steps_.size() && same(steps_[position - 1], steps_[position])) ++position;
  return position;
}

// From the current step, back past the first step of its group.
template <typename SameGroup>
std::size_t TRunReplay::GroupBack(SameGroup same) const {
  if (position_ == 0) return 0;
  std::size_t position = position_ - 1;
  while (position > 0 && same(steps_[position - 1], steps_[position])) --position;
  return position;
}

std::size_t TRunReplay::SegmentForward() const {
  return GroupForward(
      [](const TRunEvent& a, const TRunEvent& b) { return a.Segment == b.Segment; });
}

std::size_t TRunReplay::SegmentBack() const {
  return GroupBack([](const TRunEvent& a, const TRunEvent& b) { return a.Segment == b.Segment; });
}

std::size_t TRunReplay::CurveForward() const {
  const std::vector<TSegmentTrace>& segments = trace_.Lines.Segments;
  return GroupForward([&](const TRunEvent& a, const TRunEvent& b) {
    return segments[a.Segment].Curve == segments[b.Segment].Curve;
  });
}

std::size_t TRunReplay::CurveBack() const {
  const std::vector<TSegmentTrace>& segments = trace_.Lines.Segments;
  return GroupBack([&](const TRunEvent& a, const TRunEvent& b) {
    return segments[a.Segment].Curve == segments[b.Segment].Curve;
  });
}

}  // namespace kestrune
