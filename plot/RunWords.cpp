#include "plot/RunWords.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "engine/ArithmeticFault.h"
#include "engine/LineTrace.h"
#include "plot/RunReplay.h"
#include "plot/WordParts.h"
#include "text/DecimalDigits.h"
#include "text/DecimalText.h"
#include "text/ShortestText.h"

namespace kestrune {

using words::HasDecisionValue;
using words::Int;
using words::MinorWord;
using words::Pixel;

namespace {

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
  if (write.Tie)
    text += ", a tie: d = 0, and the walk keeps the " + std::string(MinorWord(write.Case));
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
std::string PlaneNumber(double value, double step, TNumberStyle style) {
  if (style == TNumberStyle::AllDigits) return ExplanationNumber(value, style);
  const double decimals = std::ceil(-std::log10(step) - 1e-9) + 1;
  if (!std::isfinite(decimals) || decimals > 17 || std::abs(value) >= 1e15)
    return GeneralDecimalText(value, 17);
  return FixedDecimalText(value, std::max(0, static_cast<int>(decimals)));
}

// The plane points that land on pixel `pixel` along one axis, where the pixel is
// round(sign * scale * w + offset): sign 1 for the column (w = u), -1 for the row (w = v). The
// pixel stands for the point that maps to it exactly, and takes every point within half a pixel
// of it; a point half a pixel off goes to the even one of the two pixels it lies between, so an
// even pixel has both ends of its range and an odd one neither.
std::string PlaneRange(std::string_view name, int pixel, double scale, double offset, int sign,
                       TNumberStyle style) {
  const double centre = sign * (pixel - offset) / scale;
  const double first = sign * (pixel - 0.5 - offset) / scale;
  const double last = sign * (pixel + 0.5 - offset) / scale;
  const double low = std::min(first, last), high = std::max(first, last);
  const double step = 1 / std::abs(scale);
  const bool even = pixel % 2 == 0;
  return std::string(name) + " = " + PlaneNumber(centre, step, style) + " in " +
         (even ? "[" : "(") + PlaneNumber(low, step, style) + ", " +
         PlaneNumber(high, step, style) + (even ? "]" : ")");
}

// "P = (x, y, z), (u, v) = (u, v), pixel (c, r) from (c', r')".
std::string EndText(std::string_view name, const TPoint3D& point, double u, double v,
                    TScreenPoint pixel, TUnroundedPixel unrounded, TNumberStyle style) {
  const auto number = [style](double value) { return ExplanationNumber(value, style); };
  return std::string(name) + " = (" + number(point.x) + ", " + number(point.y) + ", " +
         number(point.z) + "), (u, v) = (" + number(u) + ", " + number(v) + "), pixel " +
         Pixel(pixel) + " from (" + number(unrounded.Column) + ", " + number(unrounded.Row) + ")";
}

// How far rounding moved an end: from where the mapping put it to its pixel's centre.
double RoundingDistance(TScreenPoint pixel, TUnroundedPixel unrounded) {
  return std::hypot(unrounded.Column - pixel.x, unrounded.Row - pixel.y);
}

// "rounding moved P 0.418764 px and Q 0.351262 px; ...": the walk never sees the unrounded ends.
std::string RoundingLine(const TSegmentTrace& segment, TUnroundedPixel p, TUnroundedPixel q,
                         TNumberStyle style) {
  return "rounding moved P " + ExplanationNumber(RoundingDistance(segment.PPixel, p), style) +
         " px and Q " + ExplanationNumber(RoundingDistance(segment.QPixel, q), style) +
         " px; the walk follows the line between their pixels' centres";
}

// The case with the differences of the ends as the rasterizer ordered them: the first pixel it
// wrote is its P.
std::string CaseText(const TSegmentTrace& segment) {
  const TScreenPoint p = segment.DrawnP, q = segment.DrawnQ;
  return std::string(LineCaseName(segment.Case)) + ": dx = " + Int(q.x - p.x) +
         ", dy = " + Int(q.y - p.y);
}

// Whether the walk began at the segment's Q: the rasterizer swaps the ends of a line drawn right
// to left.
bool DrawnFromQ(const TSegmentTrace& segment) { return !(segment.DrawnP == segment.PPixel); }

// "drawn from Q (435, 274) to P (447, 276), left to right, going down".
std::string DirectionText(const TSegmentTrace& segment) {
  const bool fromQ = DrawnFromQ(segment);
  const std::string first = std::string(fromQ ? "Q " : "P ") + Pixel(segment.DrawnP);
  const std::string second = std::string(fromQ ? "P " : "Q ") + Pixel(segment.DrawnQ);
  std::string_view way;
  switch (segment.Case) {
    case TLineCase::Point:
      return "drawn at " + first + " alone: both ends are the one pixel";
    case TLineCase::Down:
      way = "top to bottom";
      break;
    case TLineCase::Up:
      way = "bottom to top";
      break;
    case TLineCase::Horizontal:
      way = "left to right";
      break;
    case TLineCase::DiagonalDown:
    case TLineCase::ShallowDown:
    case TLineCase::SteepDown:
      way = "left to right, going down";
      break;
    case TLineCase::DiagonalUp:
    case TLineCase::ShallowUp:
    case TLineCase::SteepUp:
      way = "left to right, going up";
      break;
  }
  return "drawn from " + first + " to " + second + ", " + std::string(way);
}

// A midpoint walk's decision value in the walk's own terms, with the segment's numbers.
struct TWalkTerms {
  std::string_view Minor;    // the coordinate d decides on: "row" or "column"
  std::string Start;         // "2·dy - dx = 2·2 - 12 = -8"
  std::string Stays, Moves;  // the increments: "2·dy = 2·2 = 4", "2·(dy - dx) = 2·(2 - 12) = -20"
  std::string StaysShort, MovesShort;  // "2·dy = 4", "2·(dy - dx) = -20"
  std::string Named;                   // "m = -dy = 2" in the upward walks, else empty
  bool MovesBelowZero;                 // the steep up walk's flipped test
};

TWalkTerms WalkTerms(const TSegmentTrace& segment) {
  const std::int64_t dx = std::int64_t{segment.DrawnQ.x} - segment.DrawnP.x;
  const std::int64_t dy = std::int64_t{segment.DrawnQ.y} - segment.DrawnP.y;
  // The walk's names for its two differences, major first, and the values they stand for.
  std::string major = "dx", minor = "dy";
  std::int64_t a = dx, b = dy;
  TWalkTerms terms{};
  terms.Minor = MinorWord(segment.Case);
  switch (segment.Case) {
    case TLineCase::SteepDown:
      major = "dy", minor = "dx", a = dy, b = dx;
      break;
    case TLineCase::ShallowUp:
      minor = "m", b = -dy;
      terms.Named = "m = -dy = " + Int(b);
      break;
    case TLineCase::SteepUp: {
      terms.MovesBelowZero = true;
      const std::int64_t M = -dy;
      terms.Named = "M = -dy = " + Int(M);
      terms.Start = "M - 2·dx = " + Int(M) + " - 2·" + Int(dx) + " = " + Int(M - 2 * dx);
      terms.StaysShort = "-2·dx = " + Int(-2 * dx);
      terms.Stays = "-2·dx = -2·" + Int(dx) + " = " + Int(-2 * dx);
      terms.MovesShort = "2·(M - dx) = " + Int(2 * (M - dx));
      terms.Moves = "2·(M - dx) = 2·(" + Int(M) + " - " + Int(dx) + ") = " + Int(2 * (M - dx));
      return terms;
    }
    default:
      break;
  }
  terms.Start =
      "2·" + minor + " - " + major + " = 2·" + Int(b) + " - " + Int(a) + " = " + Int(2 * b - a);
  terms.StaysShort = "2·" + minor + " = " + Int(2 * b);
  terms.Stays = "2·" + minor + " = 2·" + Int(b) + " = " + Int(2 * b);
  terms.MovesShort = "2·(" + minor + " - " + major + ") = " + Int(2 * (b - a));
  terms.Moves = "2·(" + minor + " - " + major + ") = 2·(" + Int(b) + " - " + Int(a) +
                ") = " + Int(2 * (b - a));
  return terms;
}

// Where d starts, what each step adds, and what d is, for a segment of a midpoint walk: the
// value d tests is the signed distance from the line between the end pixels' centres to the
// midpoint between the two pixels the step chooses from, measured along the minor coordinate in
// pixels, times twice the major difference, the scale that keeps it a whole number.
std::vector<std::string> DecisionLines(const TSegmentTrace& segment) {
  const TWalkTerms terms = WalkTerms(segment);
  const std::string minor(terms.Minor);
  std::vector<std::string> lines;
  lines.push_back((terms.Named.empty() ? "" : "with " + terms.Named + ", ") + "d starts at " +
                  terms.Start);
  lines.push_back("each step adds " + terms.Stays + " where the " + minor + " stays, " +
                  terms.Moves + " where it moves");
  switch (segment.Case) {
    case TLineCase::ShallowDown:
      lines.emplace_back(
          "d is 2·dx times how far, in rows, the line between the end pixels' centres passes below "
          "the "
          "midpoint of the two pixels a step chooses from: where d > 0 the row moves down");
      break;
    case TLineCase::ShallowUp:
      lines.emplace_back(
          "d is 2·dx times how far, in rows, the line between the end pixels' centres passes above "
          "the "
          "midpoint of the two pixels a step chooses from: where d > 0 the row moves up");
      break;
    case TLineCase::SteepDown:
      lines.emplace_back(
          "d is 2·dy times how far, in columns, the line between the end pixels' centres passes "
          "right of the "
          "midpoint of the two pixels a step chooses from: where d > 0 the column moves");
      break;
    default:
      lines.emplace_back(
          "d is 2·M times how far, in columns, the line between the end pixels' centres passes "
          "left of the "
          "midpoint of the two pixels a step chooses from: where d < 0 the column moves");
      lines.emplace_back(
          "the test is flipped only in this walk, steep down mirrored top to bottom: a line "
          "right of the midpoint makes d negative here");
      break;
  }
  return lines;
}

std::string CurveText(const TCurveTrace& curve) {
  return std::string(FamilyWord(curve.Family)) + " curve " + Int(curve.Index + 1);
}

constexpr std::string_view CutLine = "the trace was cut short: the run never ends";

// What a cut trace holds. A run started after the cut (a second Start while the first drew on)
// drew the picture on the screen past the trace's end, and the trace holds none of it.
std::string CutWords(const TRunTrace& trace) {
  const std::size_t writes = trace.Lines.Pixels.size();
  std::vector<std::size_t> after;
  for (std::size_t r = 1; r < trace.Runs.size(); ++r)
    if (trace.Runs[r].ClearedAfter == writes) after.push_back(r + 1);
  if (after.empty()) return std::string(CutLine);
  std::string runs = after.size() == 1 ? "run " : "runs ";
  for (std::size_t k = 0; k < after.size(); ++k)
    runs += (k == 0 ? "" : k + 1 == after.size() ? " and " : ", ") + Int(after[k]);
  return "the trace was cut short: it holds the first " + Int(writes) +
         " pixel writes, and the picture on the screen was drawn on past them by " + runs +
         ", started after the cut, which the trace does not hold";
}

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
  return GeneralDecimalText(value.Negative, TBinaryValue{value.Significand, value.Exponent - 63},
                            6);
}

}  // namespace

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

namespace {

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

// The sign of a zero is never the lesson, and "-0" would only puzzle.
std::string ExplanationNumber(double value, TNumberStyle style) {
  if (style == TNumberStyle::SixDigits) return GeneralDecimalText(value, 6);
  return value == 0 ? "0" : ShortestText(value);
}

namespace {

// SegmentName with the count of its curve's family and its parameter written already.
std::string SegmentNameIn(const TRunTrace& trace, const TSegmentTrace& segment,
                          const std::string& curveCount, const std::string& parameter) {
  const TCurveTrace& curve = trace.CurveOf(segment);
  return std::string(FamilyWord(curve.Family)) + " curve " + Int(curve.Index + 1) + " of " +
         curveCount + ", " + std::string(ParameterWord(curve.Family)) + " = " + parameter +
         ", segment " + Int(segment.Index + 1) + " of " + Int(trace.SegmentsOf(segment.Curve));
}

std::string WriteEventLineIn(const TRunTrace& trace, std::size_t index, std::size_t event,
                             std::size_t events, const std::string& curveCount,
                             const std::string& parameter) {
  const TPixelWrite& write = trace.Lines.Pixels[index];
  return "event " + Int(event) + " of " + Int(events) + ", " +
         SegmentNameIn(trace, trace.Lines.Segments[write.Segment], curveCount, parameter) + ": " +
         WriteName(trace, write);
}

}  // namespace

std::string SegmentName(const TRunTrace& trace, const TSegmentTrace& segment, TNumberStyle style) {
  const TCurveTrace& curve = trace.CurveOf(segment);
  return SegmentNameIn(trace, segment, CurveCount(trace, curve),
                       ExplanationNumber(curve.Parameter, style));
}

std::string PixelColourLine(TScreenPoint pixel, int red, int green, int blue) {
  return "column " + Int(pixel.x) + ", row " + Int(pixel.y) + "   red " + Int(red) + ", green " +
         Int(green) + ", blue " + Int(blue);
}

// The pixel stands for the point the mapping takes to it exactly: u = (c - OffsetX) / ScaleX and
// v = (OffsetY - r) / ScaleY.
std::string PlaneRangeLine(TScreenPoint pixel, const TWindowMapping& mapping, TNumberStyle style) {
  return PlaneRange("x", pixel.x, mapping.ScaleX, mapping.OffsetX, 1, style) + "   " +
         PlaneRange("y", pixel.y, mapping.ScaleY, mapping.OffsetY, -1, style);
}

// Short enough to sit beside the range line in a readout no wider than the picture.
std::string PlaneParityLine(TScreenPoint pixel) {
  const auto part = [](int at) { return at % 2 == 0 ? "even" : "odd"; };
  const auto ends = [](int at) { return at % 2 == 0 ? " [ ]" : " ( )"; };
  return std::string(part(pixel.x)) + " column" + ends(pixel.x) + ", " + part(pixel.y) + " row" +
         ends(pixel.y) + ": halves round to the even pixel";
}

std::vector<TWordLine> PixelWordLines(const TRunTrace& trace, TScreenPoint pixel,
                                      std::size_t shownWrites, TNumberStyle style) {
  const std::size_t writes = trace.Lines.Pixels.size();
  const std::size_t shown = std::min(shownWrites, writes);
  const std::vector<std::size_t> found = trace.WriteIndicesTo(pixel, shown);
  std::vector<TWordLine> lines;
  if (shown < writes)
    lines.push_back(
        {"as the replay shows it, after " + Int(shown) + " of " + Int(writes) + " pixel writes:"});
  if (found.empty()) {
    lines.push_back(
        {shown < writes ? "no line has touched this pixel yet" : "no line touched this pixel"});
  } else {
    lines.push_back({found.size() == 1 ? std::string("written once:")
                                       : "written " + Int(found.size()) + " times, in order:"});
    const std::string events = Int(trace.Events());
    // A write takes two lines, short enough for the readout beside a 500-pixel picture.
    const auto add = [&](std::size_t index) {
      const TPixelWrite& write = trace.Lines.Pixels[index];
      const std::size_t event = trace.EventOfWrite(index);
      lines.push_back({"event " + Int(event) + " of " + events + ", " +
                           SegmentName(trace, trace.Lines.Segments[write.Segment], style) + ":",
                       event});
      lines.push_back({WriteName(trace, write), event});
    };
    if (found.size() <= ListedPixelWrites) {
      for (const std::size_t index : found) add(index);
    } else {
      for (std::size_t k = 0; k + 1 < ListedPixelWrites; ++k) add(found[k]);
      lines.push_back({"and " + Int(found.size() - ListedPixelWrites) + " more, then the last:"});
      add(found.back());
    }
  }
  if (trace.Cut()) lines.push_back({CutWords(trace)});
  return lines;
}

namespace {

std::vector<std::string> Texts(std::vector<TWordLine> lines) {
  std::vector<std::string> texts;
  texts.reserve(lines.size());
  for (TWordLine& line : lines) texts.push_back(std::move(line.Text));
  return texts;
}

}  // namespace

std::vector<std::string> PixelLines(const TRunTrace& trace, TScreenPoint pixel,
                                    std::size_t shownWrites, TNumberStyle style) {
  return Texts(PixelWordLines(trace, pixel, shownWrites, style));
}

std::vector<TWordLine> ReadoutWordLines(TScreenPoint pixel, int red, int green, int blue,
                                        const TWindowMapping* mapping, const TRunTrace* trace,
                                        std::size_t shownWrites, TNumberStyle style) {
  std::vector<TWordLine> lines{{PixelColourLine(pixel, red, green, blue)}};
  if (mapping != nullptr) {
    lines.push_back({PlaneRangeLine(pixel, *mapping, style)});
    lines.push_back({PlaneParityLine(pixel)});
  }
  if (trace == nullptr) return lines;
  for (TWordLine& line : PixelWordLines(*trace, pixel, shownWrites, style))
    lines.push_back(std::move(line));
  // Where the run stopped, once the picture it left is shown.
  if (shownWrites >= trace->Lines.Pixels.size()) {
    for (const TRecordedRun& run : trace->Runs) {
      if (!run.Fault) continue;
      lines.push_back({StopLine(*trace, *run.Fault)});
      if (std::string why = FaultWhyLine(*run.Fault); !why.empty())
        lines.push_back({std::move(why)});
    }
  }
  return lines;
}

std::vector<std::string> ReadoutLines(TScreenPoint pixel, int red, int green, int blue,
                                      const TWindowMapping* mapping, const TRunTrace* trace,
                                      std::size_t shownWrites, TNumberStyle style) {
  return Texts(ReadoutWordLines(pixel, red, green, blue, mapping, trace, shownWrites, style));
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
  const TSegmentTrace& segment = trace.Lines.Segments[write.Segment];
  const TScreenPoint pixel{write.Column, write.Row};
  std::string text = "step " + Int(write.Step) + " of " + Int(LastStep(trace, write));
  if (write.Step == 0) {
    text += ", the first end, " + std::string(DrawnFromQ(segment) ? "Q " : "P ") + Pixel(pixel);
    if (write.HasDAfter) text += ": d starts at " + Int(write.DAfter);
    return text;
  }
  text += " to " + Pixel(pixel);
  if (!HasDecisionValue(write.Case) || !write.HasDBefore) return text;
  const TWalkTerms terms = WalkTerms(segment);
  const std::string minor(terms.Minor);
  const bool moved = terms.MovesBelowZero ? write.DBefore < 0 : write.DBefore > 0;
  if (write.Tie)
    text += ": a tie: d = 0, and the walk keeps the " + minor;
  else if (moved)
    text += ": d = " + Int(write.DBefore) + (terms.MovesBelowZero ? ", below 0" : ", above 0") +
            ": the " + minor + " moves";
  else
    text += ": d = " + Int(write.DBefore) +
            (terms.MovesBelowZero ? ", not below 0" : ", not above 0") + ": the " + minor +
            " stays";
  return text + "; d adds " + (moved ? terms.MovesShort : terms.StaysShort) + " and becomes " +
         Int(write.DAfter);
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

std::vector<TStepLine> ReplayStepRoleLines(const TRunReplay& replay, TNumberStyle style) {
  using enum TStepLineRole;
  const TRunTrace& trace = replay.Trace();
  std::vector<TStepLine> lines;
  lines.push_back({"event " + Int(replay.Position()) + " of " + Int(replay.Steps()), Event});
  if (const TRunEvent* step = replay.Current()) {
    const TSegmentTrace& segment = trace.Lines.Segments[step->Segment];
    lines.push_back({SegmentName(trace, segment, style), Segment});
    if (std::string sum = ParameterSumLine(trace, trace.CurveOf(segment)); !sum.empty())
      lines.push_back({std::move(sum), Segment});
    if (segment.InSpace) {
      lines.push_back({EndText("P", segment.P, segment.PU, segment.PV, segment.PPixel,
                               trace.UnroundedP(segment), style),
                       Ends});
      lines.push_back({EndText("Q", segment.Q, segment.QU, segment.QV, segment.QPixel,
                               trace.UnroundedQ(segment), style),
                       Ends});
    }
    if (segment.InSpace && !step->LeftOut)
      lines.push_back(
          {RoundingLine(segment, trace.UnroundedP(segment), trace.UnroundedQ(segment), style),
           Rounding});
    if (step->LeftOut) {
      lines.push_back(
          {LeftOutLine(segment, replay.Raster().Width(), replay.Raster().Height()), Step});
    } else {
      lines.push_back({CaseText(segment), Case});
      lines.push_back({DirectionText(segment), Case});
      if (HasDecisionValue(segment.Case))
        for (std::string& line : DecisionLines(segment))
          lines.push_back({std::move(line), Formula});
      lines.push_back({WalkStepLine(trace, step->WritesAfter - 1), Step});
    }
  } else if (replay.Steps() > 0) {
    lines.push_back({"nothing drawn yet: the raster is white", Step});
  }
  if (replay.Position() == replay.Steps()) {
    for (const TRecordedRun& run : trace.Runs) {
      if (!run.Fault) continue;
      std::string stop = StopLine(trace, *run.Fault);
      // A run that stopped before its first event has nothing for "then" to follow.
      if (lines.size() == 1 && stop.starts_with("then ")) stop.erase(0, 5);
      lines.push_back({std::move(stop), End});
      if (std::string why = FaultWhyLine(*run.Fault); !why.empty())
        lines.push_back({std::move(why), End});
    }
    if (trace.Cut()) lines.push_back({CutWords(trace), End});
  }
  return lines;
}

std::vector<std::string> ReplayStepLines(const TRunReplay& replay, TNumberStyle style) {
  std::vector<std::string> lines;
  for (TStepLine& line : ReplayStepRoleLines(replay, style)) lines.push_back(std::move(line.Text));
  return lines;
}

std::string_view StepLineRoleName(TStepLineRole role) {
  switch (role) {
    case TStepLineRole::Event:
      return "event";
    case TStepLineRole::Segment:
      return "segment";
    case TStepLineRole::Ends:
      return "ends";
    case TStepLineRole::Rounding:
      return "rounding";
    case TStepLineRole::Case:
      return "case";
    case TStepLineRole::Formula:
      return "formula";
    case TStepLineRole::Step:
      return "step";
    case TStepLineRole::End:
      return "end";
  }
  return "step";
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

std::string IdealLineLegend() { return "ideal line: between the ends before rounding"; }

std::string RoundedLineLegend() {
  return "the line d measures against: between the centres of the rounded end pixels";
}

std::string WriteEventLine(const TRunTrace& trace, std::size_t index, std::size_t event,
                           std::size_t events, TNumberStyle style) {
  const TCurveTrace& curve = trace.CurveOf(trace.Lines.Segments[trace.Lines.Pixels[index].Segment]);
  return WriteEventLineIn(trace, index, event, events, CurveCount(trace, curve),
                          ExplanationNumber(curve.Parameter, style));
}

std::vector<TWordLine> WriteListLines(const TRunReplay& replay, TScreenPoint pixel,
                                      TNumberStyle style) {
  std::vector<TWordLine> lines;
  const std::vector<std::uint32_t> writes = replay.WritesTo(pixel);
  lines.reserve(writes.size());
  // The curves of a family are counted, and a parameter written, once for the list, not once a
  // write: a pixel of a family that never ends has thousands of writes (RunReplayBench).
  const TRunTrace& trace = replay.Trace();
  std::map<std::pair<std::uint32_t, TFamily>, std::string> curveCounts;
  std::map<std::uint64_t, std::string> parameters;
  for (const std::uint32_t write : writes) {
    const std::size_t event = replay.PositionAfterWrite(write);
    const TCurveTrace& curve =
        trace.CurveOf(trace.Lines.Segments[trace.Lines.Pixels[write].Segment]);
    auto count = curveCounts.find({curve.Run, curve.Family});
    if (count == curveCounts.end())
      count =
          curveCounts.emplace(std::pair(curve.Run, curve.Family), CurveCount(trace, curve)).first;
    std::uint64_t bits;
    std::memcpy(&bits, &curve.Parameter, sizeof bits);
    auto parameter = parameters.find(bits);
    if (parameter == parameters.end())
      parameter = parameters.emplace(bits, ExplanationNumber(curve.Parameter, style)).first;
    lines.push_back(
        {WriteEventLineIn(trace, write, event, replay.Steps(), count->second, parameter->second),
         event});
  }
  return lines;
}

std::string NoReplayLine(TNoReplay why) {
  switch (why) {
    case TNoReplay::NoFinishedRun:
      return "No finished run to replay: once Start has drawn the picture, the replay shows it.";
    case TNoReplay::RunDrawing:
      return "A run is drawing: the replay follows it once it ends.";
    case TNoReplay::OutOfMemory:
      break;
  }
  return "This run cannot be replayed.";
}

}  // namespace kestrune
