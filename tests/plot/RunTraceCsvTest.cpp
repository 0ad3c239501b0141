// A run's trace as CSV: the header, rows checked as text, the same bytes in every locale, and the
// rows that end a run stopped by a fault or at the trace's limit.

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>
#include <vector>

#include "plot/RunTraceCsv.h"
#include "tests/engine/TestRaster.h"

namespace kestrune {
namespace {

using testing::TWhiteCanvas;

// Splits at each line break and drops the break: "a\nb\n" gives "a" and "b", with start ending at
// 4, the size of the text. A tail with no break after it is not returned, but fails the check
// below, because start then stops short of the size. An empty text gives no lines and passes.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "the text ends in a line break";
  return lines;
}

// A trace made by hand: one curve, a segment drawn in two pixels and one left out.
TRunTrace SmallTrace() {
  TRunTrace trace;
  // The rows count from one where the trace counts from zero: index 4 here is curve 5 in the text,
  // and segment 7 is segment 8.
  trace.Curves.push_back({TFamily::ConstantPsi, 4, -0.3768, 0, 200, 0, 0, {}});
  TSegmentTrace drawn;
  drawn.Curve = 0, drawn.Index = 7, drawn.InSpace = true;
  drawn.P = {0.5, -1, 2.25}, drawn.Q = {1e-20, 3, -0.1};
  // 1.0 / 3 must come out as 0.3333333333333333, enough digits to read back as the same double.
  drawn.PU = 0.1, drawn.PV = -2.5, drawn.QU = 1.0 / 3, drawn.QV = 1e300;
  drawn.PPixel = {11, 5}, drawn.QPixel = {9, 6};
  drawn.Case = TLineCase::ShallowUp;
  trace.Lines.Segments.push_back(drawn);
  // The first flag is false here, so d_before is blank in the expected row although the value
  // stored is 0; the next write has it true and shows -1.
  trace.Lines.Pixels.push_back({0, 9, 6, 0, 0, -1, TLineCase::ShallowUp, false, true, false});
  trace.Lines.Pixels.push_back({0, 10, 6, 1, -1, 0, TLineCase::ShallowUp, true, true, false});
  // Copied after the drawn segment is complete, so both rows repeat the same curve, ends and
  // projections.
  TSegmentTrace leftOut = drawn;
  leftOut.Index = 8, leftOut.PPixel = {9, 6}, leftOut.QPixel = {-1, 7};
  leftOut.LeftOutBecause = TAcceptanceTest::QColumn;
  // Both writes name segment 0, so this one has no pixel and its row leaves case to tie blank.
  trace.Lines.Segments.push_back(leftOut);
  return trace;
}

TEST(TraceCsv, WritesTheHeaderAndARowPerWriteAndPerSegmentLeftOut) {
  const std::vector<std::string> lines = Lines(TraceCsv(SmallTrace()));
  // Neighbouring literals join into one string, so a comma stands only where a row is complete:
  // four strings, the header, two writes and one segment left out. The drawn segment has no row
  // besides its writes.
  const std::vector<std::string> expected = {
      "kind,family,curve,segment,p_column,p_row,q_column,q_row,case,step,column,row,d_before,"
      "d_after,tie,parameter,p_x,p_y,p_z,q_x,q_y,q_z,p_u,p_v,q_u,q_v,left_out_because,fault",
      "pixel,green,5,8,11,5,9,6,shallow up,0,9,6,,-1,no,-0.3768,0.5,-1,2.25,1e-20,3,-0.1,0.1,-2.5,"
      "0.3333333333333333,1e+300,,",
      "pixel,green,5,8,11,5,9,6,shallow up,1,10,6,-1,0,no,-0.3768,0.5,-1,2.25,1e-20,3,-0.1,0.1,"
      "-2.5,0.3333333333333333,1e+300,,",
      "left out,green,5,9,9,6,-1,7,,,,,,,,-0.3768,0.5,-1,2.25,1e-20,3,-0.1,0.1,-2.5,"
      "0.3333333333333333,1e+300,q column,",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(lines[0], TraceCsvHeader());
}

// Sites as a call site names an operation; the second holds the comma and quote a CSV field
// must not let through bare.
constexpr TFaultSite WindowSite{TRunStep::WindowMapping, "ScaleX = W / (X2 - X1)", "W", "X2 - X1"};
constexpr TFaultSite OddSite{TRunStep::Projection, "f(a, b) = \"g\""};

TEST(TraceCsv, EndsWithTheFaultOrTheCut) {
  // The operands follow the order of the names in the site: 500 is W, 0 is X2 - X1.
  const TFaultWhy divided{TOperation::Divide, &WindowSite, PartsOf(Extended(500)),
                          PartsOf(Extended(0))};
  // Starting from Extended keeps each product in that type, so 2e616 is held as a finite value;
  // 1e308 * 1e308 in double would already be infinite.
  const TFaultWhy odd{TOperation::Store, &OddSite, PartsOf(Extended(2) * 1e308 * 1e308), {}};
  struct TEndCase {
    const char* name;
    std::optional<TRunFault> fault;
    bool cut;
    std::string lastLine;
  };
  // How much a fault row names depends on its place: segment 9 of curve 0 reads 5,10, a fault in
  // the points leaves the segment blank, and one before the curves leaves the curve blank too,
  // though the trace holds one. The cut row names the last segment recorded, index 8, as 9.
  const TEndCase cases[] = {
      {"fault at a segment", TRunFault{FaultKind::Overflow, TFaultPlace::CurveSegments, 0, 9, {}},
       false, "fault,green,5,10,,,,,,,,,,,,-0.3768,,,,,,,,,,,,Floating point overflow"},
      {"fault in a curve's points",
       TRunFault{FaultKind::Overflow, TFaultPlace::CurvePoints, 0, 0, {}}, false,
       "fault,green,5,,,,,,,,,,,,,-0.3768,,,,,,,,,,,,Floating point overflow"},
      {"fault before the curves",
       TRunFault{FaultKind::DivisionByZero, TFaultPlace::BeforeCurves, 0, 0, {}}, false,
       "fault,,,,,,,,,,,,,,,,,,,,,,,,,,,Floating point division by zero"},
      {"fault with its why",
       TRunFault{FaultKind::DivisionByZero, TFaultPlace::BeforeCurves, 0, 0, divided}, false,
       "fault,,,,,,,,,,,,,,,,,,,,,,,,,,,Floating point division by zero: in the window mapping: "
       "ScaleX = W / (X2 - X1) with X2 - X1 = 0 divided into W = 500"},
      {"a why that needs quotes",
       TRunFault{FaultKind::Overflow, TFaultPlace::BeforeCurves, 0, 0, odd}, false,
       "fault,,,,,,,,,,,,,,,,,,,,,,,,,,,\"Floating point overflow: in the projection: f(a, b) = "
       "\"\"g\"\" = 2e+616 beyond the range of a double\""},
      {"cut", std::nullopt, true, "cut,green,5,9,,,,,,,,,,,,-0.3768,,,,,,,,,,,,"},
  };
  for (const TEndCase& c : cases) {
    SCOPED_TRACE(c.name);
    TRunTrace trace = SmallTrace();
    trace.Runs.assign(1, TRecordedRun{.ClearedAfter = 0, .Fault = c.fault, .Families = {}});
    trace.Lines.Full = c.cut;
    const std::vector<std::string> lines = Lines(TraceCsv(trace));
    // The four lines of the small trace plus the one that ends it.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines.back(), c.lastLine);
  }
  // A trace cut before it held any segment names none.
  TRunTrace empty;
  empty.Lines.Full = true;
  EXPECT_EQ(Lines(TraceCsv(empty)).back(), "cut,,,,,,,,,,,,,,,,,,,,,,,,,,,");
}

// Canvas, host and entries are new on each call, so two calls can differ only by the locale around
// them.
std::string TraceOfASmallRun() {
  TWhiteCanvas canvas(40, 30);
  THeadlessHost host;
  TRunEntries entries;
  entries.X1 = -1, entries.Alfa = 123.4;
  return TraceCsv(TraceRun(canvas.state, entries, host));
}

TEST(TraceCsv, IsTheSameInEveryLocale) {
  const std::string inC = TraceOfASmallRun();
  // The header spells left_out_because with underscores, so this finds only a row. With the
  // decimal point below, it makes sure the text has something a locale could change.
  ASSERT_NE(inC.find("left out"), std::string::npos);
  ASSERT_NE(inC.find('.'), std::string::npos);
  try {
    // Throws std::runtime_error when the system lacks the locale, before any global setting has
    // changed, so the skip has nothing to restore.
    const std::locale german("de_DE.UTF-8");
    const std::locale previous = std::locale::global(german);
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    const std::string inGerman = TraceOfASmallRun();
    // Both locales are put back before the comparison, so a mismatch does not leave later tests
    // running in German.
    std::locale::global(previous);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(inGerman, inC);
  } catch (const std::runtime_error&) {
    GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed";
  }
}

}  // namespace
}  // namespace kestrune
