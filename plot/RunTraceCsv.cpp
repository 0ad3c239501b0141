#include "plot/RunTraceCsv.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>
#include <type_traits>

#include "plot/RunWords.h"
#include "text/ShortestText.h"

namespace kestrune {

namespace {

constexpr std::string_view Header =
    "kind,family,curve,segment,p_column,p_row,q_column,q_row,case,step,column,row,d_before,"
    "d_after,tie,parameter,p_x,p_y,p_z,q_x,q_y,q_z,p_u,p_v,q_u,q_v,left_out_because,fault";

// Rows are gathered into pieces of about this size before they are handed on.
constexpr std::size_t PieceSize = 1 << 16;

class TRowWriter {
 public:
  explicit TRowWriter(std::string& text) : text_(text) {}

  // The first field of a row is written without a comma before it.
  void Text(std::string_view field) {
    Separate();
    text_ += field;
  }
  void Empty(int count = 1) {
    for (int i = 0; i < count; ++i) Separate();
  }
  template <typename Value>
  void Number(Value value) {
    Separate();
    if constexpr (std::is_floating_point_v<Value>) {
      static_assert(std::is_same_v<Value, double>, "the trace stores its reals as doubles");
      text_ += ShortestText(value);
    } else {
      char digits[32];
      const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
      static_cast<void>(error);  // 32 characters hold any int64
      text_.append(digits, end);
    }
  }
  void End() {
    text_ += '\n';
    first_ = true;
  }

 private:
  void Separate() {
    if (!first_) text_ += ',';
    first_ = false;
  }

  std::string& text_;
  bool first_ = true;
};

// A field as CSV holds it: one with a comma, a quote or a line break between quotes, its quotes
// doubled. The words put into fields hold none, so this is only a guard.
std::string QuotedField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

// kind; family, curve, segment and the mapped ends; the fields of the row's own; then the
// parameter, the ends in space and in the plane, and the reason a segment was left out.
void SegmentRow(TRowWriter& row, const TRunTrace& trace, const TSegmentTrace& segment,
                std::string_view kind, const TPixelWrite* write) {
  row.Text(kind);
  const bool hasCurve = segment.Curve < trace.Curves.size();
  if (hasCurve) {
    row.Text(FamilyWord(trace.Curves[segment.Curve].Family));
    row.Number(trace.Curves[segment.Curve].Index + 1);
  } else {
    row.Empty(2);
  }
  row.Number(segment.Index + 1);
  row.Number(segment.PPixel.x);
  row.Number(segment.PPixel.y);
  row.Number(segment.QPixel.x);
  row.Number(segment.QPixel.y);
  if (write != nullptr) {
    row.Text(LineCaseName(write->Case));
    row.Number(write->Step);
    row.Number(write->Column);
    row.Number(write->Row);
    if (write->HasDBefore)
      row.Number(write->DBefore);
    else
      row.Empty();
    if (write->HasDAfter)
      row.Number(write->DAfter);
    else
      row.Empty();
    row.Text(write->Tie ? "yes" : "no");
  } else {
    row.Empty(7);
  }
  if (hasCurve)
    row.Number(trace.Curves[segment.Curve].Parameter);
  else
    row.Empty();
  if (segment.InSpace) {
    for (const double value : {segment.P.x, segment.P.y, segment.P.z, segment.Q.x, segment.Q.y,
                               segment.Q.z, segment.PU, segment.PV, segment.QU, segment.QV})
      row.Number(value);
  } else {
    row.Empty(10);
  }
  if (segment.LeftOutBecause)
    row.Text(AcceptanceTestName(*segment.LeftOutBecause));
  else
    row.Empty();
  row.Empty();  // fault
  row.End();
}

void FaultRow(TRowWriter& row, const TRunTrace& trace, const TRunFault& fault) {
  row.Text("fault");
  const bool hasCurve =
      fault.Place == TFaultPlace::CurvePoints || fault.Place == TFaultPlace::CurveSegments;
  if (hasCurve) {
    row.Text(FamilyWord(trace.Curves[fault.Curve].Family));
    row.Number(trace.Curves[fault.Curve].Index + 1);
  } else {
    row.Empty(2);
  }
  if (fault.Place == TFaultPlace::CurveSegments)
    row.Number(fault.Segment + 1);
  else
    row.Empty();
  row.Empty(11);
  if (hasCurve)
    row.Number(trace.Curves[fault.Curve].Parameter);
  else
    row.Empty();
  row.Empty(11);
  // The fault's text, then why: "Floating point division by zero: in the window mapping: ...".
  std::string text = FaultText(fault.Kind);
  if (const std::string why = FaultWhyLine(fault); !why.empty()) text += ": " + why;
  row.Text(QuotedField(text));
  row.End();
}

// Where recording stopped, as the fault row says where a fault struck: the curve and segment of
// the last segment the trace holds, the one whose writes reached the limit.
void CutRow(TRowWriter& row, const TRunTrace& trace) {
  row.Text("cut");
  const std::vector<TSegmentTrace>& segments = trace.Lines.Segments;
  const TSegmentTrace* last = segments.empty() ? nullptr : &segments.back();
  const bool hasCurve = last != nullptr && last->Curve < trace.Curves.size();
  if (hasCurve) {
    row.Text(FamilyWord(trace.Curves[last->Curve].Family));
    row.Number(trace.Curves[last->Curve].Index + 1);
  } else {
    row.Empty(2);
  }
  if (last != nullptr)
    row.Number(last->Index + 1);
  else
    row.Empty();
  row.Empty(11);
  if (hasCurve)
    row.Number(trace.Curves[last->Curve].Parameter);
  else
    row.Empty();
  row.Empty(12);
  row.End();
}

}  // namespace

std::string_view TraceCsvHeader() { return Header; }

void WriteTraceCsv(const TRunTrace& trace, const std::function<void(std::string_view)>& write) {
  std::string text;
  text.reserve(PieceSize + 1024);
  TRowWriter row(text);
  auto handOn = [&](bool always) {
    if (always || text.size() >= PieceSize) {
      if (!text.empty()) write(text);
      text.clear();
    }
  };
  text += Header;
  text += '\n';

  const std::vector<TSegmentTrace>& segments = trace.Lines.Segments;
  trace.ForEachEvent([&](const TRunEvent& event) {
    const TSegmentTrace& segment = segments[event.Segment];
    if (event.LeftOut)
      SegmentRow(row, trace, segment, "left out", nullptr);
    else
      SegmentRow(row, trace, segment, "pixel", &trace.Lines.Pixels[event.WritesAfter - 1]);
    handOn(false);
  });
  for (const TRecordedRun& run : trace.Runs)
    if (run.Fault) FaultRow(row, trace, *run.Fault);
  if (trace.Cut()) CutRow(row, trace);
  handOn(true);
}

std::string TraceCsv(const TRunTrace& trace) {
  std::string text;
  WriteTraceCsv(trace, [&](std::string_view piece) { text += piece; });
  return text;
}

}  // namespace kestrune
