#include "ui/RunExplanation.h"

#include <algorithm>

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
  return QStringLiteral("%1 curve %2 of %3, %4 = %5, segment %6 of %7")
      .arg(FamilyName(curve.Family))
      .arg(curve.Index + 1)
      .arg(trace.CurvesIn(curve.Run, curve.Family))
      .arg(curve.Family == TFamily::ConstantFi ? QStringLiteral("fi") : QStringLiteral("psi"))
      .arg(ExplanationNumber(curve.Parameter))
      .arg(segment.Index + 1)
      .arg(trace.SegmentsOf(segment.Curve));
}

namespace {

// "shallow down, step 3 of 8, d = -4 then 2, a tie": steps counted from 0 at the first end, as
// the trace counts them.
QString WriteName(const TRunTrace& trace, const TPixelWrite& write) {
  QString text = QStringLiteral("%1, step %2 of %3")
                     .arg(QString::fromLatin1(LineCaseName(write.Case).data(),
                                              static_cast<int>(LineCaseName(write.Case).size())))
                     .arg(write.Step)
                     .arg(trace.WritesOf(write.Segment).back().Step);
  if (write.HasDBefore && write.HasDAfter)
    text += QStringLiteral(", d = %1 then %2").arg(write.DBefore).arg(write.DAfter);
  else if (write.HasDAfter)
    text += QStringLiteral(", d starts at %1").arg(write.DAfter);
  if (write.Tie) text += QStringLiteral(", a tie: the minor coordinate stays");
  // A picture of several runs: a Start came while a run was drawing.
  if (trace.Runs.size() > 1)
    text += QStringLiteral(", run %1 of %2")
                .arg(trace.CurveOf(trace.Lines.Segments[write.Segment]).Run + 1)
                .arg(trace.Runs.size());
  return text;
}

}  // namespace

TRunExplanation::TRunExplanation() : trace_(std::make_unique<TRunTrace>()) {}

TRunExplanation::~TRunExplanation() = default;

// Whatever was worked out for the picture before is of another picture now.
void TRunExplanation::Forget() {
  entries_.reset();
  ended_ = false;
  shownWrites_.reset();
  trace_->Clear();
  emit Changed();
}

// A picture of several runs cannot be drawn again from one run's entries.
void TRunExplanation::SetRun(const TRunEntries& entries) {
  ended_ = true;
  shownWrites_.reset();
  if (Mixed())
    entries_.reset();
  else
    entries_ = entries;
  emit Changed();
}

bool TRunExplanation::Mixed() const { return ended_ && trace_->Runs.size() > 1; }

const TRunTrace* TRunExplanation::Trace() const { return ended_ ? trace_.get() : nullptr; }

QStringList TRunExplanation::Explain(QPoint pixel) {
  const TRunTrace* trace = Trace();
  if (trace == nullptr) return {};
  const std::size_t writes = trace->Lines.Pixels.size();
  const std::size_t shown = std::min(shownWrites_.value_or(writes), writes);
  const TPixelHistory history = trace->WritesTo({pixel.x(), pixel.y()}, shown);
  QStringList lines;
  if (shown < writes)
    lines << QStringLiteral("as the replay shows it, after %1 of %2 pixel writes:")
                 .arg(shown)
                 .arg(writes);
  if (history.Last == nullptr) {
    lines << (shown < writes ? QStringLiteral("no line has touched this pixel yet")
                             : QStringLiteral("no line touched this pixel"));
  } else {
    // A write takes two lines, short enough for the readout beside a 500-pixel picture.
    const TSegmentTrace& segment = trace->Lines.Segments[history.Last->Segment];
    lines << QStringLiteral("written last by %1,").arg(SegmentName(*trace, segment))
          << WriteName(*trace, *history.Last);
    if (history.Count == 1) {
      lines << QStringLiteral("written once");
    } else {
      lines << QStringLiteral("written %1 times, first by %2,")
                   .arg(history.Count)
                   .arg(SegmentName(*trace, trace->Lines.Segments[history.First->Segment]))
            << WriteName(*trace, *history.First);
    }
  }
  if (trace->Cut()) lines << QStringLiteral("the trace was cut short: the run never ends");
  return lines;
}

}  // namespace kestrune
