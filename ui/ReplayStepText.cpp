#include "ui/ReplayStepText.h"

#include <QStringList>

#include "engine/ArithmeticFault.h"
#include "plot/RunReplay.h"
#include "ui/RunExplanation.h"

namespace kestrune {

namespace {

QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString Pixel(TScreenPoint pixel) { return QStringLiteral("(%1, %2)").arg(pixel.x).arg(pixel.y); }

// "P = (x, y, z), (u, v) = (u, v), pixel (c, r) from (c', r')".
QString EndText(const QString& name, const TPoint3D& point, double u, double v, TScreenPoint pixel,
                TUnroundedPixel unrounded) {
  return QStringLiteral("%1 = (%2, %3, %4), (u, v) = (%5, %6), pixel %7 from (%8, %9)")
      .arg(name, ExplanationNumber(point.x), ExplanationNumber(point.y), ExplanationNumber(point.z),
           ExplanationNumber(u), ExplanationNumber(v), Pixel(pixel),
           ExplanationNumber(unrounded.Column), ExplanationNumber(unrounded.Row));
}

// "Q.x = 512 fails 0 <= Q.x < 500".
QString LeftOutText(const TSegmentTrace& segment, int width, int height) {
  const TAcceptanceTest test = *segment.LeftOutBecause;
  const bool p = test == TAcceptanceTest::PColumn || test == TAcceptanceTest::PRow;
  const bool column = test == TAcceptanceTest::PColumn || test == TAcceptanceTest::QColumn;
  const TScreenPoint end = p ? segment.PPixel : segment.QPixel;
  const QString name =
      QStringLiteral("%1.%2").arg(p ? QStringLiteral("P") : QStringLiteral("Q"),
                                  column ? QStringLiteral("x") : QStringLiteral("y"));
  return QStringLiteral("left out whole: %1 = %2 fails 0 <= %1 < %3; lines are never clipped")
      .arg(name)
      .arg(column ? end.x : end.y)
      .arg(column ? width : height);
}

bool HasDecisionValue(TLineCase lineCase) {
  return lineCase == TLineCase::ShallowDown || lineCase == TLineCase::ShallowUp ||
         lineCase == TLineCase::SteepDown || lineCase == TLineCase::SteepUp;
}

// The case with the differences of the ends as the rasterizer ordered them: the first pixel it
// wrote is its P.
QString CaseText(const TSegmentTrace& segment) {
  const TScreenPoint p = segment.DrawnP, q = segment.DrawnQ;
  const bool swapped = !(p == segment.PPixel);
  return QStringLiteral("%1%2: dx = %3, dy = %4")
      .arg(Latin1(LineCaseName(segment.Case)),
           swapped ? QStringLiteral(", drawn from Q to P") : QString())
      .arg(q.x - p.x)
      .arg(q.y - p.y);
}

// "step 5 of 16 to (100, 122): d = 12, the row moves; d becomes -8".
QString WriteText(const TRunTrace& trace, std::size_t index) {
  const std::vector<TPixelWrite>& pixels = trace.Lines.Pixels;
  const TPixelWrite& write = pixels[index];
  const TScreenPoint pixel{write.Column, write.Row};
  QString text = QStringLiteral("step %1 of %2")
                     .arg(write.Step)
                     .arg(trace.WritesOf(write.Segment).back().Step);
  if (write.Step == 0) {
    text += QStringLiteral(", the first end %1").arg(Pixel(pixel));
    if (write.HasDAfter) text += QStringLiteral(": d starts at %1").arg(write.DAfter);
    return text;
  }
  text += QStringLiteral(" to %1").arg(Pixel(pixel));
  if (!HasDecisionValue(write.Case) || !write.HasDBefore) return text;
  const TPixelWrite& before = pixels[index - 1];
  const bool shallow = write.Case == TLineCase::ShallowDown || write.Case == TLineCase::ShallowUp;
  const QString minor = shallow ? QStringLiteral("row") : QStringLiteral("column");
  const bool moved = shallow ? before.Row != write.Row : before.Column != write.Column;
  if (write.Tie)
    text += QStringLiteral(": d = 0, a tie: the %1 stays").arg(minor);
  else
    text += QStringLiteral(": d = %1, the %2 %3")
                .arg(write.DBefore)
                .arg(minor, moved ? QStringLiteral("moves") : QStringLiteral("stays"));
  return text + QStringLiteral("; d becomes %1").arg(write.DAfter);
}

QString FamilyText(const TCurveTrace& curve) {
  return QStringLiteral("%1 curve %2")
      .arg(curve.Family == TFamily::ConstantFi ? QStringLiteral("red") : QStringLiteral("green"))
      .arg(curve.Index + 1);
}

QString StopText(const TRunTrace& trace, const TRunFault& fault) {
  const QString kind = Latin1(FaultText(fault.Kind));
  switch (fault.Place) {
    case TFaultPlace::BeforeCurves:
      return QStringLiteral("the run stopped before its first curve: %1.").arg(kind);
    case TFaultPlace::CurvePoints:
      return QStringLiteral("then the run stopped working out the points of %1: %2.")
          .arg(FamilyText(trace.Curves[fault.Curve]), kind);
    case TFaultPlace::Unrecorded:
      return QStringLiteral("then the run stopped, after the trace was cut: %1.").arg(kind);
    case TFaultPlace::CurveSegments:
      break;
  }
  return QStringLiteral("then the run stopped working out the ends of segment %1 of %2: %3.")
      .arg(fault.Segment + 1)
      .arg(FamilyText(trace.Curves[fault.Curve]), kind);
}

}  // namespace

QString ReplayStepText(const TRunReplay& replay) {
  const TRunTrace& trace = replay.Trace();
  QStringList lines;
  lines << QStringLiteral("event %1 of %2").arg(replay.Position()).arg(replay.Steps());
  if (const TRunEvent* step = replay.Current()) {
    const TSegmentTrace& segment = trace.Lines.Segments[step->Segment];
    lines << SegmentName(trace, segment);
    if (segment.InSpace) {
      lines << EndText(QStringLiteral("P"), segment.P, segment.PU, segment.PV, segment.PPixel,
                       trace.UnroundedP(segment))
            << EndText(QStringLiteral("Q"), segment.Q, segment.QU, segment.QV, segment.QPixel,
                       trace.UnroundedQ(segment));
    }
    if (step->LeftOut) {
      lines << LeftOutText(segment, replay.Raster().Width(), replay.Raster().Height());
    } else {
      lines << CaseText(segment) << WriteText(trace, step->WritesAfter - 1);
    }
  } else if (replay.Steps() > 0) {
    lines << QStringLiteral("nothing drawn yet: the raster is white");
  }
  if (replay.Position() == replay.Steps()) {
    for (const TRecordedRun& run : trace.Runs)
      if (run.Fault) lines << StopText(trace, *run.Fault);
    if (trace.Cut()) lines << QStringLiteral("the trace was cut short: the run never ends");
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace kestrune
