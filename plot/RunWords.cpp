#include "plot/RunWords.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "engine/ArithmeticFault.h"
#include "engine/LineTrace.h"
#include "plot/RunReplay.h"
#include "text/DecimalDigits.h"
#include "text/ShortestText.h"

namespace kestrune {

namespace {

template <typename Integer>
std::string Int(Integer value) {
  char digits[32];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  static_cast<void>(error);  // 32 characters hold any 64-bit integer
  return std::string(digits, end);
}

// Adds one to the last digit of a run of decimal digits (a point may stand among them); returns
// whether the carry ran out of the front.
bool RoundUp(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it == '.') continue;
    if (*it != '9') {
      ++*it;
      return false;
    }
    *it = '0';
  }
  return true;
}

// The exact decimal expansion of a finite value's magnitude (zero has none): its significant
// digits, as many as hold it and a few more zeros, and the power of ten of the first. A double's
// expansion ends within 767 significant digits.
std::pair<std::string, int> Expansion(const TBinaryValue& magnitude) {
  const TDecimalNumber exact = RoundedDigits(magnitude, 800);
  return {exact.Digits,
          static_cast<int>(exact.Exponent) + static_cast<int>(exact.Digits.size()) - 1};
}

std::pair<std::string, int> Expansion(double value) {
  if (value == 0) return {std::string(800, '0'), 0};
  return Expansion(BinaryValueOf(std::abs(value)));
}

// The readout and the explanations have always written their numbers as the toolkit of the
// windows does: the decimal expansion rounded with halves away from zero, where the C library
// takes them to even, and a zero without its sign.
std::string FixedText(double value, int decimals) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  const auto [digits, first] = Expansion(value);
  // The digit at the power of ten `power` of the expansion.
  const auto digitAt = [&digits = digits, first = first](int power) {
    const int index = first - power;
    return index >= 0 && index < static_cast<int>(digits.size())
               ? digits[static_cast<std::size_t>(index)]
               : '0';
  };
  std::string text;
  for (int power = std::max(first, 0); power >= 0; --power) text += digitAt(power);
  if (decimals > 0) text += '.';
  for (int power = -1; power >= -decimals; --power) text += digitAt(power);
  if (digitAt(-decimals - 1) >= '5' && RoundUp(text)) text.insert(text.begin(), '1');
  return (value < 0 ? "-" : "") + text;
}

// `significant` digits, without the zeros that end them, in exponent form where the exponent is
// below -4 or not below the count of digits: "0.333333", "1e+06", "1.23457e-05".
std::string GeneralText(bool negative, std::pair<std::string, int> expansion, int significant);

std::string GeneralText(double value, int significant) {
  if (!std::isfinite(value)) return FixedText(value, 0);
  if (value == 0) return "0";
  return GeneralText(value < 0, Expansion(value), significant);
}

std::string GeneralText(bool negative, std::pair<std::string, int> expansion, int significant) {
  auto& [digits, exponent] = expansion;
  const bool up = digits[static_cast<std::size_t>(significant)] >= '5';
  digits.resize(static_cast<std::size_t>(significant));
  if (up && RoundUp(digits)) {
    digits.insert(digits.begin(), '1');
    digits.pop_back();
    ++exponent;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string text = negative ? "-" : "";
  if (exponent < -4 || exponent >= significant) {
    text += digits.substr(0, 1);
    if (digits.size() > 1) text += '.' + digits.substr(1);
    text += exponent < 0 ? "e-" : "e+";
    const std::string power = Int(std::abs(exponent));
    return text + (power.size() < 2 ? "0" : "") + power;
  }
  if (exponent < 0)
    return text + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= whole) return text + digits + std::string(whole - digits.size(), '0');
  return text + digits.substr(0, whole) + '.' + digits.substr(whole);
}

std::string Pixel(TScreenPoint pixel) {
  std::string text = "(";
  text += Int(pixel.x);
  text += ", ";
  text += Int(pixel.y);
  return text + ")";
}

// The last step of the segment the write belongs to: the steps are counted from 0.
std::uint32_t LastStep(const TRunTrace& trace, const TPixelWrite& write) {
  return trace.WritesOf(write.Segment).back().Step;
}

// "shallow down, step 3 of 8, d = -4 then 2, a tie": the readout's words for a write.
std::string WriteName(const TRunTrace& trace, const TPixelWrite& write) {
  std::string text = std::string(LineCaseName(write.Case)) + ", step " + Int(write.Step) + " of " +
                     Int(LastStep(trace, write));
  if (write.HasDBefore && write.HasDAfter)
    text += ", d = " + Int(write.DBefore) + " then " + Int(write.DAfter);
  else if (write.HasDAfter)
    text += ", d starts at " + Int(write.DAfter);
  if (write.Tie) text += ", a tie: the minor coordinate stays";
  // A picture of several runs: a Start came while a run was drawing.
  if (trace.Runs.size() > 1)
    text += ", run " + Int(trace.CurveOf(trace.Lines.Segments[write.Segment]).Run + 1) + " of " +
            Int(trace.Runs.size());
  return text;
}

// A number of the plane in the readout, with as many decimals as it takes for a tenth of `step`,
// the width of a pixel in the plane: then the points of two neighbouring pixels never read the
// same. Where the number is too large for that to matter, or the width is not a width, every digit
// a double has.
std::string PlaneNumber(double value, double step) {
  const double decimals = std::ceil(-std::log10(step) - 1e-9) + 1;
  if (!std::isfinite(decimals) || decimals > 17 || std::abs(value) >= 1e15)
    return GeneralText(value, 17);
  return FixedText(value, std::max(0, static_cast<int>(decimals)));
}

// The plane points that land on pixel `pixel` along one axis, where the pixel is
// round(sign * scale * w + offset): sign 1 for the column (w = u), -1 for the row (w = v). The
// pixel stands for the point that maps to it exactly, and takes every point within half a pixel
// of it; a point half a pixel off goes to the even one of the two pixels it lies between, so an
// even pixel has both ends of its range and an odd one neither.
std::string PlaneRange(std::string_view name, int pixel, double scale, double offset, int sign) {
  const double centre = sign * (pixel - offset) / scale;
  const double first = sign * (pixel - 0.5 - offset) / scale;
  const double last = sign * (pixel + 0.5 - offset) / scale;
  const double low = std::min(first, last), high = std::max(first, last);
  const double step = 1 / std::abs(scale);
  const bool even = pixel % 2 == 0;
  return std::string(name) + " = " + PlaneNumber(centre, step) + " in " + (even ? "[" : "(") +
         PlaneNumber(low, step) + ", " + PlaneNumber(high, step) + (even ? "]" : ")");
}

// "P = (x, y, z), (u, v) = (u, v), pixel (c, r) from (c', r')".
std::string EndText(std::string_view name, const TPoint3D& point, double u, double v,
                    TScreenPoint pixel, TUnroundedPixel unrounded) {
  return std::string(name) + " = (" + ExplanationNumber(point.x) + ", " +
         ExplanationNumber(point.y) + ", " + ExplanationNumber(point.z) + "), (u, v) = (" +
         ExplanationNumber(u) + ", " + ExplanationNumber(v) + "), pixel " + Pixel(pixel) +
         " from (" + ExplanationNumber(unrounded.Column) + ", " + ExplanationNumber(unrounded.Row) +
         ")";
}

bool HasDecisionValue(TLineCase lineCase) {
  return lineCase == TLineCase::ShallowDown || lineCase == TLineCase::ShallowUp ||
         lineCase == TLineCase::SteepDown || lineCase == TLineCase::SteepUp;
}

// The case with the differences of the ends as the rasterizer ordered them: the first pixel it
// wrote is its P.
std::string CaseText(const TSegmentTrace& segment) {
  const TScreenPoint p = segment.DrawnP, q = segment.DrawnQ;
  const bool swapped = !(p == segment.PPixel);
  return std::string(LineCaseName(segment.Case)) + (swapped ? ", drawn from Q to P" : "") +
         ": dx = " + Int(q.x - p.x) + ", dy = " + Int(q.y - p.y);
}

std::string CurveText(const TCurveTrace& curve) {
  return std::string(FamilyWord(curve.Family)) + " curve " + Int(curve.Index + 1);
}

constexpr std::string_view CutLine = "the trace was cut short: the run never ends";

// A fault's operand, written as the explanations write a double, whether or not it fits one.
std::string OperandText(const TExtendedParts& value) {
  switch (value.Kind) {
    case TExtendedParts::TKind::Zero:
      return "0";
    case TExtendedParts::TKind::Infinite:
      return value.Negative ? "-inf" : "inf";
    case TExtendedParts::TKind::NaN:
      return "nan";
    case TExtendedParts::TKind::Finite:
      break;
  }
  return GeneralText(value.Negative,
                     Expansion(TBinaryValue{value.Significand, value.Exponent - 63}), 6);
}

std::string_view StepWords(TRunStep step) {
  switch (step) {
    case TRunStep::Unnamed:
      break;
    case TRunStep::StoringEntries:
      return "storing the entries";
    case TRunStep::WindowMapping:
      return "the window mapping";
    case TRunStep::Projection:
      return "the projection";
    case TRunStep::RunSteps:
      return "working out the steps";
    case TRunStep::CurvePoints:
      return "a curve's points";
    case TRunStep::Advancing:
      return "advancing a parameter";
    case TRunStep::EndProjection:
      return "projecting a segment's end";
    case TRunStep::EndMapping:
      return "mapping a segment's end to a pixel";
  }
  return "";
}

// "X2 - X1 = 0", or the value alone where the operand is a number ("1").
std::string Named(std::string_view name, const std::string& value) {
  return name == value ? value : std::string(name) + " = " + value;
}

// The operation with its operands: "ScaleX = W / (X2 - X1) with X2 - X1 = 0 divided into W = 500".
std::string OperationWords(const TFaultWhy& why) {
  const TFaultSite& site = *why.Site;
  const std::string formula = site.Formula;
  const std::string first = OperandText(why.First);
  switch (why.Operation) {
    case TOperation::Divide:
      return formula + " with " + Named(site.Second, OperandText(why.Second)) + " divided into " +
             Named(site.First, first);
    case TOperation::SquareRoot:
      return formula + " with " + Named(site.First, first) + " below zero";
    case TOperation::Store:
      if (why.First.Kind == TExtendedParts::TKind::NaN) return formula + " is not a number";
      return formula + " = " + first + " beyond the range of a double";
    case TOperation::RoundToInteger:
      return formula + " = " + first + " does not fit 32 bits (-2147483648 to 2147483647)";
    case TOperation::Add:
      return formula + " = " + first + " + " + OperandText(why.Second) +
             " beyond the range of a double";
    case TOperation::ToReal48:
      return formula + " = " + first +
             " beyond the range of the 6-byte real (which holds magnitudes below 2^127 = "
             "1.70141e+38)";
  }
  return formula;
}

// "red curve 1 of 50 (the run stopped in curve 2)": after a fault in a curve of the family, the
// count is the family's as the run would have drawn it, not the curves it reached.
std::string CurveCount(const TRunTrace& trace, const TCurveTrace& curve) {
  const std::string reached = Int(trace.CurvesIn(curve.Run, curve.Family));
  const std::optional<TRunFault>& fault = trace.Runs[curve.Run].Fault;
  if (!fault ||
      (fault->Place != TFaultPlace::CurvePoints && fault->Place != TFaultPlace::CurveSegments))
    return reached;
  const TCurveTrace& stopped = trace.Curves[fault->Curve];
  if (stopped.Family != curve.Family) return reached;
  const std::optional<std::size_t> total = trace.FamilyTotal(curve.Run, curve.Family);
  return (total ? Int(*total) : std::string("a family that never ends")) +
         " (the run stopped in curve " + Int(stopped.Index + 1) + ")";
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

std::string_view FamilyWord(TFamily family) {
  return family == TFamily::ConstantFi ? "red" : "green";
}

std::string_view ParameterWord(TFamily family) {
  return family == TFamily::ConstantFi ? "fi" : "psi";
}

std::string ExplanationNumber(double value) { return GeneralText(value, 6); }

std::string SegmentName(const TRunTrace& trace, const TSegmentTrace& segment) {
  const TCurveTrace& curve = trace.CurveOf(segment);
  return std::string(FamilyWord(curve.Family)) + " curve " + Int(curve.Index + 1) + " of " +
         CurveCount(trace, curve) + ", " + std::string(ParameterWord(curve.Family)) + " = " +
         ExplanationNumber(curve.Parameter) + ", segment " + Int(segment.Index + 1) + " of " +
         Int(trace.SegmentsOf(segment.Curve));
}

std::string PixelColourLine(TScreenPoint pixel, int red, int green, int blue) {
  return "column " + Int(pixel.x) + ", row " + Int(pixel.y) + "   red " + Int(red) + ", green " +
         Int(green) + ", blue " + Int(blue);
}

// The pixel stands for the point the mapping takes to it exactly: u = (c - OffsetX) / ScaleX and
// v = (OffsetY - r) / ScaleY.
std::string PlaneRangeLine(TScreenPoint pixel, const TWindowMapping& mapping) {
  return PlaneRange("x", pixel.x, mapping.ScaleX, mapping.OffsetX, 1) + "   " +
         PlaneRange("y", pixel.y, mapping.ScaleY, mapping.OffsetY, -1);
}

std::vector<std::string> PixelLines(const TRunTrace& trace, TScreenPoint pixel,
                                    std::size_t shownWrites) {
  const std::size_t writes = trace.Lines.Pixels.size();
  const std::size_t shown = std::min(shownWrites, writes);
  const TPixelHistory history = trace.WritesTo(pixel, shown);
  std::vector<std::string> lines;
  if (shown < writes)
    lines.push_back("as the replay shows it, after " + Int(shown) + " of " + Int(writes) +
                    " pixel writes:");
  if (history.Last == nullptr) {
    lines.emplace_back(shown < writes ? "no line has touched this pixel yet"
                                      : "no line touched this pixel");
  } else {
    // A write takes two lines, short enough for the readout beside a 500-pixel picture.
    lines.push_back("written last by " +
                    SegmentName(trace, trace.Lines.Segments[history.Last->Segment]) + ",");
    lines.push_back(WriteName(trace, *history.Last));
    if (history.Count == 1) {
      lines.emplace_back("written once");
    } else {
      lines.push_back("written " + Int(history.Count) + " times, first by " +
                      SegmentName(trace, trace.Lines.Segments[history.First->Segment]) + ",");
      lines.push_back(WriteName(trace, *history.First));
    }
  }
  if (trace.Cut()) lines.emplace_back(CutLine);
  return lines;
}

std::vector<std::string> ReadoutLines(TScreenPoint pixel, int red, int green, int blue,
                                      const TWindowMapping* mapping, const TRunTrace* trace,
                                      std::size_t shownWrites) {
  std::vector<std::string> lines{PixelColourLine(pixel, red, green, blue)};
  if (mapping != nullptr) lines.push_back(PlaneRangeLine(pixel, *mapping));
  if (trace == nullptr) return lines;
  for (std::string& line : PixelLines(*trace, pixel, shownWrites)) lines.push_back(std::move(line));
  // Where the run stopped, once the picture it left is shown.
  if (shownWrites >= trace->Lines.Pixels.size()) {
    for (const TRecordedRun& run : trace->Runs) {
      if (!run.Fault) continue;
      lines.push_back(StopLine(*trace, *run.Fault));
      if (std::string why = FaultWhyLine(*run.Fault); !why.empty()) lines.push_back(std::move(why));
    }
  }
  return lines;
}

std::string LeftOutLine(const TSegmentTrace& segment, int width, int height) {
  const TAcceptanceTest test = *segment.LeftOutBecause;
  const bool p = test == TAcceptanceTest::PColumn || test == TAcceptanceTest::PRow;
  const bool column = test == TAcceptanceTest::PColumn || test == TAcceptanceTest::QColumn;
  const TScreenPoint end = p ? segment.PPixel : segment.QPixel;
  const std::string name = std::string(p ? "P" : "Q") + (column ? ".x" : ".y");
  return "left out whole: " + name + " = " + Int(column ? end.x : end.y) + " fails 0 <= " + name +
         " < " + Int(column ? width : height) + "; lines are never clipped";
}

std::string WalkStepLine(const TRunTrace& trace, std::size_t index) {
  const std::vector<TPixelWrite>& pixels = trace.Lines.Pixels;
  const TPixelWrite& write = pixels[index];
  const TScreenPoint pixel{write.Column, write.Row};
  std::string text = "step " + Int(write.Step) + " of " + Int(LastStep(trace, write));
  if (write.Step == 0) {
    text += ", the first end " + Pixel(pixel);
    if (write.HasDAfter) text += ": d starts at " + Int(write.DAfter);
    return text;
  }
  text += " to " + Pixel(pixel);
  if (!HasDecisionValue(write.Case) || !write.HasDBefore) return text;
  const TPixelWrite& before = pixels[index - 1];
  const bool shallow = write.Case == TLineCase::ShallowDown || write.Case == TLineCase::ShallowUp;
  const std::string_view minor = shallow ? "row" : "column";
  const bool moved = shallow ? before.Row != write.Row : before.Column != write.Column;
  if (write.Tie)
    text += ": d = 0, a tie: the " + std::string(minor) + " stays";
  else
    text += ": d = " + Int(write.DBefore) + ", the " + std::string(minor) +
            (moved ? " moves" : " stays");
  return text + "; d becomes " + Int(write.DAfter);
}

std::string StopLine(const TRunTrace& trace, const TRunFault& fault) {
  const std::string kind = FaultText(fault.Kind);
  switch (fault.Place) {
    case TFaultPlace::BeforeCurves:
      return "the run stopped before its first curve: " + kind + ".";
    case TFaultPlace::CurvePoints:
      return "then the run stopped working out the points of " +
             CurveText(trace.Curves[fault.Curve]) + ": " + kind + ".";
    case TFaultPlace::Unrecorded:
      return "then the run stopped, after the trace was cut: " + kind + ".";
    case TFaultPlace::CurveSegments:
      break;
  }
  return "then the run stopped working out the ends of segment " + Int(fault.Segment + 1) + " of " +
         CurveText(trace.Curves[fault.Curve]) + ": " + kind + ".";
}

std::vector<std::string> ReplayStepLines(const TRunReplay& replay) {
  const TRunTrace& trace = replay.Trace();
  std::vector<std::string> lines;
  lines.push_back("event " + Int(replay.Position()) + " of " + Int(replay.Steps()));
  if (const TRunEvent* step = replay.Current()) {
    const TSegmentTrace& segment = trace.Lines.Segments[step->Segment];
    lines.push_back(SegmentName(trace, segment));
    if (std::string sum = ParameterSumLine(trace, trace.CurveOf(segment)); !sum.empty())
      lines.push_back(std::move(sum));
    if (segment.InSpace) {
      lines.push_back(EndText("P", segment.P, segment.PU, segment.PV, segment.PPixel,
                              trace.UnroundedP(segment)));
      lines.push_back(EndText("Q", segment.Q, segment.QU, segment.QV, segment.QPixel,
                              trace.UnroundedQ(segment)));
    }
    if (step->LeftOut) {
      lines.push_back(LeftOutLine(segment, replay.Raster().Width(), replay.Raster().Height()));
    } else {
      lines.push_back(CaseText(segment));
      lines.push_back(WalkStepLine(trace, step->WritesAfter - 1));
    }
  } else if (replay.Steps() > 0) {
    lines.emplace_back("nothing drawn yet: the raster is white");
  }
  if (replay.Position() == replay.Steps()) {
    for (const TRecordedRun& run : trace.Runs) {
      if (!run.Fault) continue;
      lines.push_back(StopLine(trace, *run.Fault));
      if (std::string why = FaultWhyLine(*run.Fault); !why.empty()) lines.push_back(std::move(why));
    }
    if (trace.Cut()) lines.emplace_back(CutLine);
  }
  return lines;
}

std::string FaultWhyLine(const TRunFault& fault) {
  const std::string_view step = StepWords(fault.Why.Site->Step);
  if (step.empty()) return {};
  return "in " + std::string(step) + ": " + OperationWords(fault.Why);
}

std::string ParameterSumLine(const TRunTrace& trace, const TCurveTrace& curve) {
  const std::optional<TFamilyRange>& range =
      trace.Runs[curve.Run].Families[static_cast<std::size_t>(curve.Family)];
  if (!range || curve.Index == 0) return {};
  // The run's own sums; a value another run left (a Start while this one drew) is not one.
  double value = range->First;
  for (std::uint32_t k = 0; k < curve.Index; ++k) value += range->Step;
  if (!SameBits(value, curve.Parameter)) return {};
  const std::string name(ParameterWord(curve.Family));
  return name + " = " + ShortestText(curve.Parameter) + ": " + name +
         "1 = " + ShortestText(range->First) + " plus " + Int(curve.Index) +
         (curve.Index == 1 ? " step" : " steps") + " of " + ShortestText(range->Step) +
         ", summed one by one in doubles, each sum rounded";
}

std::string StalledFamilyLine(TFamily family) {
  const std::string parameter(ParameterWord(family));
  return "the curves of constant " + parameter + " stopped because their parameter " + parameter +
         " does not advance";
}

std::string FaultLine(FaultKind kind) { return std::string(FaultText(kind)) + "."; }

std::string TraceCutLine(std::size_t writes) {
  return "the run was stopped when its trace reached " + Int(writes) + " pixel writes";
}

std::string FaultedFramesLine(std::int64_t faulted, std::int64_t frames) {
  return Int(faulted) + " of " + Int(frames) + " frames stopped at an arithmetic fault";
}

}  // namespace kestrune
