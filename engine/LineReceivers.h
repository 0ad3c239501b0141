#pragma once

// The two receivers of the line and polyline walks (LineRasterizer.cpp, Polyline.cpp): one
// writes the raster, the other writes it and records every step into a TLineTrace, riding on the
// same walk. The walks are templates over the receiver, so the plain drawing compiles to what it
// would be without a trace.
//
// A receiver is a small value, copied into each walk, with these members:
//   Segment(ends)              a polyline's segment, before its line is walked (if Records)
//   LeftOut(test)              the line failed an acceptance test and draws nothing
//   Begin(case, p, q)          the ends ordered, before the first pixel
//   TRow Row(y)                fetches the start of row y
//   Plot(row, x)               a pixel of a case without a decision value
//   PlotFirst(row, x, d)       the first end of a midpoint walk, with the starting decision value
//   PlotStep(row, x, dBefore, dAfter)
//                              a later pixel of a midpoint walk

#include <algorithm>
#include <cstdint>
#include <new>

#include "engine/LineTrace.h"
#include "engine/RasterImage.h"

namespace kestrune {

struct TSegmentEnds {
  std::uint32_t Index;
  TPoint3D P, Q;
  double PU, PV, QU, QV;
  TScreenPoint PPixel, QPixel;
};

class TRasterWriter {
 public:
  static constexpr bool Records = false;
  using TRow = std::uint8_t*;

  TRasterWriter(TRasterImage& image, std::uint8_t R, std::uint8_t G, std::uint8_t B)
      : image_(&image), R_(R), G_(G), B_(B) {}

  void Segment(const TSegmentEnds&) {}
  void LeftOut(TAcceptanceTest) {}
  void Begin(TLineCase, TScreenPoint p, TScreenPoint q) {
    image_->Written({p.x, std::min(p.y, q.y)}, {q.x, std::max(p.y, q.y)});
  }
  TRow Row(std::int32_t y) { return image_->ScanLine(y); }
  void Plot(TRow row, std::int32_t x) {
    std::uint8_t* pixel = row + 3 * static_cast<std::int64_t>(x);
    pixel[0] = B_;
    pixel[1] = G_;
    pixel[2] = R_;
  }
  void PlotFirst(TRow row, std::int32_t x, std::int32_t) { Plot(row, x); }
  void PlotStep(TRow row, std::int32_t x, std::int32_t, std::int32_t) { Plot(row, x); }

 private:
  TRasterImage* image_;
  std::uint8_t R_, G_, B_;
};

class TTracingWriter {
 public:
  static constexpr bool Records = true;
  struct TRow {
    std::uint8_t* bytes;
    std::int32_t y;
  };

  TTracingWriter(TRasterImage& image, std::uint8_t R, std::uint8_t G, std::uint8_t B,
                 TLineTrace& trace)
      : writer_(image, R, G, B), trace_(&trace) {}

  // Once the trace is full nothing more is recorded, and every pixel is still written.
  void Segment(const TSegmentEnds& ends) {
    if (trace_->Full) return;
    if (trace_->Segments.size() >= trace_->LargestSegments) {
      trace_->Full = true;
      return;
    }
    try {
      TSegmentTrace& segment = trace_->Segments.emplace_back();
      segment.Curve = trace_->Curve;
      segment.Index = ends.Index;
      segment.InSpace = true;
      segment.P = ends.P;
      segment.Q = ends.Q;
      segment.PU = ends.PU, segment.PV = ends.PV, segment.QU = ends.QU, segment.QV = ends.QV;
      segment.PPixel = ends.PPixel;
      segment.QPixel = ends.QPixel;
    } catch (const std::bad_alloc&) {
      trace_->Full = true;
    }
  }
  void LeftOut(TAcceptanceTest test) {
    if (!trace_->Full) trace_->Segments.back().LeftOutBecause = test;
  }
  void Begin(TLineCase lineCase, TScreenPoint p, TScreenPoint q) {
    if (!trace_->Full) {
      TSegmentTrace& segment = trace_->Segments.back();
      segment.Case = lineCase;
      segment.DrawnP = p;
      segment.DrawnQ = q;
      segment.FirstPixel = static_cast<std::uint32_t>(trace_->Pixels.size());
    }
    writer_.Begin(lineCase, p, q);
  }
  TRow Row(std::int32_t y) { return {writer_.Row(y), y}; }
  void Plot(TRow row, std::int32_t x) {
    Record(row.y, x, false, 0, false, 0);
    writer_.Plot(row.bytes, x);
  }
  void PlotFirst(TRow row, std::int32_t x, std::int32_t d) {
    Record(row.y, x, false, 0, true, d);
    writer_.Plot(row.bytes, x);
  }
  void PlotStep(TRow row, std::int32_t x, std::int32_t dBefore, std::int32_t dAfter) {
    Record(row.y, x, true, dBefore, true, dAfter);
    writer_.Plot(row.bytes, x);
  }

 private:
  void Record(std::int32_t y, std::int32_t x, bool hasBefore, std::int32_t before, bool hasAfter,
              std::int32_t after) {
    if (trace_->Full) return;
    if (trace_->Pixels.size() >= trace_->LargestPixelWrites) {
      trace_->Full = true;
      return;
    }
    const std::uint32_t segmentIndex = static_cast<std::uint32_t>(trace_->Segments.size() - 1);
    const TSegmentTrace& segment = trace_->Segments.back();
    const auto step = static_cast<std::int32_t>(trace_->Pixels.size() - segment.FirstPixel);
    try {
      trace_->Pixels.push_back({.Segment = segmentIndex,
                                .Column = x,
                                .Row = y,
                                .Step = step,
                                .DBefore = before,
                                .DAfter = after,
                                .Case = segment.Case,
                                .HasDBefore = hasBefore,
                                .HasDAfter = hasAfter,
                                .Tie = hasBefore && before == 0});
    } catch (const std::bad_alloc&) {
      trace_->Full = true;
    }
  }

  TRasterWriter writer_;
  TLineTrace* trace_;
};

}  // namespace kestrune
