#include "ui/RunExplanation.h"

#include <QImage>
#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "engine/DrawState.h"
#include "engine/PackedImage.h"
#include "plot/PlotRun.h"
#include "plot/RunTrace.h"

namespace kestrune {

namespace {

QString FamilyName(TFamily family) {
  return family == TFamily::ConstantFi ? QStringLiteral("red") : QStringLiteral("green");
}

}  // namespace

QString ExplanationNumber(double value) { return QString::number(value, 'g', 6); }

QString SegmentName(const TRunTrace& trace, const TSegmentTrace& segment) {
  const TCurveTrace& curve = trace.CurveOf(segment);
  int curves = 0;
  for (const TCurveTrace& other : trace.Curves) curves += other.Family == curve.Family;
  int segments = 0;
  for (const TSegmentTrace& other : trace.Lines.Segments) segments += other.Curve == segment.Curve;
  return QStringLiteral("%1 curve %2 of %3, %4 = %5, segment %6 of %7")
      .arg(FamilyName(curve.Family))
      .arg(curve.Index + 1)
      .arg(curves)
      .arg(curve.Family == TFamily::ConstantFi ? QStringLiteral("fi") : QStringLiteral("psi"))
      .arg(ExplanationNumber(curve.Parameter))
      .arg(segment.Index + 1)
      .arg(segments);
}

namespace {

// "shallow down, step 3 of 8, d = -4 then 2, a tie": steps counted from 0 at the first end, as
// the trace counts them.
QString WriteName(const TRunTrace& trace, const TPixelWrite& write) {
  const auto& pixels = trace.Lines.Pixels;
  const std::size_t first = trace.Lines.Segments[write.Segment].FirstPixel;
  std::size_t last = first;
  while (last + 1 < pixels.size() && pixels[last + 1].Segment == write.Segment) ++last;
  QString text = QStringLiteral("%1, step %2 of %3")
                     .arg(QString::fromLatin1(LineCaseName(write.Case).data(),
                                              static_cast<int>(LineCaseName(write.Case).size())))
                     .arg(write.Step)
                     .arg(pixels[last].Step);
  if (write.HasDBefore && write.HasDAfter)
    text += QStringLiteral(", d = %1 then %2").arg(write.DBefore).arg(write.DAfter);
  else if (write.HasDAfter)
    text += QStringLiteral(", d starts at %1").arg(write.DAfter);
  if (write.Tie) text += QStringLiteral(", a tie: the minor coordinate stays");
  return text;
}

}  // namespace

TRunExplanation::TRunExplanation(const QImage& raster) : raster_(raster) {}

TRunExplanation::~TRunExplanation() = default;

void TRunExplanation::SetRun(const TRunEntries& entries) { Reset(entries, false); }

void TRunExplanation::SetMixed() { Reset(std::nullopt, true); }

void TRunExplanation::Forget() { Reset(std::nullopt, false); }

// Whatever was worked out for the picture before is of another picture now.
void TRunExplanation::Reset(std::optional<TRunEntries> entries, bool mixed) {
  entries_ = std::move(entries);
  mixed_ = mixed;
  shownWrites_.reset();
  trace_.reset();
  mapping_.reset();
  emit Changed();
}

// The run again, recorded, on a white raster of the view's size. Where its picture is not the
// one shown (a run ended by closing the view, say), it explains nothing rather than the wrong
// pixels.
const TRunTrace* TRunExplanation::Trace() {
  if (trace_ || !entries_ || mixed_) return trace_.get();
  try {
    TMemoryImage image;
    TDrawState state(image);
    state.SetImageSize(raster_.width(), raster_.height());
    state.ClearImage(255, 255, 255);
    THeadlessHost host;
    auto trace = std::make_unique<TRunTrace>(TraceRun(state, *entries_, host));
    bool same = image.Width() == raster_.width() && image.Height() == raster_.height();
    for (int y = 0; same && y < raster_.height(); ++y)
      same = std::memcmp(image.ScanLine(y), raster_.constScanLine(y),
                         3 * static_cast<std::size_t>(raster_.width())) == 0;
    if (same) {
      trace_ = std::move(trace);
      mapping_ = TWindowMapping{state.ScaleX, state.OffsetX, state.ScaleY, state.OffsetY};
    } else {
      SetMixed();
    }
  } catch (const std::bad_alloc&) {
    entries_.reset();
  }
  return trace_.get();
}

QStringList TRunExplanation::Explain(QPoint pixel) {
  const TRunTrace* trace = Trace();
  if (mixed_)
    return {
        QStringLiteral("this picture is not one run's: Start was pressed while a run was "
                       "drawing")};
  if (trace == nullptr) return {};
  const std::vector<TPixelWrite>& pixels = trace->Lines.Pixels;
  const std::size_t shown = std::min(shownWrites_.value_or(pixels.size()), pixels.size());
  const TPixelWrite* first = nullptr;
  const TPixelWrite* last = nullptr;
  int writes = 0;
  for (std::size_t i = 0; i < shown; ++i) {
    const TPixelWrite& write = pixels[i];
    if (write.Column != pixel.x() || write.Row != pixel.y()) continue;
    if (first == nullptr) first = &write;
    last = &write;
    ++writes;
  }
  QStringList lines;
  if (shown < pixels.size())
    lines << QStringLiteral("as the replay shows it, after %1 of %2 pixel writes:")
                 .arg(shown)
                 .arg(pixels.size());
  if (last == nullptr) {
    lines << (shown < pixels.size() ? QStringLiteral("no line has touched this pixel yet")
                                    : QStringLiteral("no line touched this pixel"));
  } else {
    // A write takes two lines, short enough for the readout beside a 500-pixel picture.
    const TSegmentTrace& segment = trace->Lines.Segments[last->Segment];
    lines << QStringLiteral("written last by %1,").arg(SegmentName(*trace, segment))
          << WriteName(*trace, *last);
    if (writes == 1) {
      lines << QStringLiteral("written once");
    } else {
      lines << QStringLiteral("written %1 times, first by %2,")
                   .arg(writes)
                   .arg(SegmentName(*trace, trace->Lines.Segments[first->Segment]))
            << WriteName(*trace, *first);
    }
  }
  if (trace->Cut) lines << QStringLiteral("the trace was cut short: the run never ends");
  return lines;
}

}  // namespace kestrune
