#pragma once

// The words a run is told in, for every front end: the pixel readout, the replay's step text, the
// trace's CSV and the renderer's messages take their names and sentences from here, as plain UTF-8
// strings, so that a window only lays them out and no two front ends word a run differently.
//
// Each text is built from the trace's answers (RunTrace.h) and nothing else; a text that says
// more of a step (the decision value's formula, its increments) is added here, beside the one it
// extends.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ArithmeticFault.h"
#include "engine/DrawState.h"
#include "plot/PlotRun.h"
#include "plot/RunTrace.h"

namespace kestrune {

class TRunReplay;

// "red" for the curves of constant fi, "green" for those of constant psi.
std::string_view FamilyWord(TFamily family);
// "fi" or "psi": the parameter a curve of the family keeps.
std::string_view ParameterWord(TFamily family);

// How the explanations write the run's numbers: six significant digits, as they always have, or
// every digit the stored double needs, the shortest text that reads back to it, as the trace's CSV
// writes it. The digits are where rounding is the lesson (a P.z of -2.999999048795503 that six
// digits show as -3), so a window can offer them on demand.
enum class TNumberStyle : std::uint8_t { SixDigits, AllDigits };

// A number of the run as the explanations write it, with a point; a zero without its sign.
std::string ExplanationNumber(double value, TNumberStyle style = TNumberStyle::SixDigits);

// "green curve 12 of 51, psi = 0.2512, segment 7 of 50": curves and segments counted from 1.
std::string SegmentName(const TRunTrace& trace, const TSegmentTrace& segment,
                        TNumberStyle style = TNumberStyle::SixDigits);

// The readout's first line: "column 3, row 4   red 255, green 0, blue 0".
std::string PixelColourLine(TScreenPoint pixel, int red, int green, int blue);

// The plane points the pixel stands for under the mapping, one range an axis:
// "x = 0.25 in [0.245, 0.255]   y = ...". PlaneParityLine says why an end is in or out.
std::string PlaneRangeLine(TScreenPoint pixel, const TWindowMapping& mapping,
                           TNumberStyle style = TNumberStyle::SixDigits);

// "even column [ ], odd row ( ): halves round to the even pixel": why the range of an even pixel
// takes both its ends and that of an odd one neither, the window mapping's rounding of a half.
std::string PlaneParityLine(TScreenPoint pixel);

// The whole readout of a pixel whose colour is `red`, `green`, `blue`: its colour line, the plane
// range where a window mapping has been set (nullptr where none has), and who wrote it among the
// first `shownWrites` writes of the run's trace (nullptr while no run has ended).
std::vector<std::string> ReadoutLines(TScreenPoint pixel, int red, int green, int blue,
                                      const TWindowMapping* mapping, const TRunTrace* trace,
                                      std::size_t shownWrites,
                                      TNumberStyle style = TNumberStyle::SixDigits);

// A line of words with the pixel write it names, if any: Event is the replay's position just after
// that write (its "event N of M"), for a window to jump to; 0 where the line names no write.
struct TWordLine {
  std::string Text;
  std::size_t Event = 0;
  friend bool operator==(const TWordLine&, const TWordLine&) = default;
};

// A readout lists this many writes of a pixel: the first ones in order, then "and N more" and the
// last, whose colour the pixel shows.
inline constexpr std::size_t ListedPixelWrites = 8;

// ReadoutLines with the event of each write beside the lines that name it.
std::vector<TWordLine> ReadoutWordLines(TScreenPoint pixel, int red, int green, int blue,
                                        const TWindowMapping* mapping, const TRunTrace* trace,
                                        std::size_t shownWrites,
                                        TNumberStyle style = TNumberStyle::SixDigits);

// Lines that explain who wrote the pixel in the first `shownWrites` writes of the trace (the
// replay shows the picture as it stood then; all of them where it is the trace's size or more):
// every write in order, up to ListedPixelWrites, each with its event.
std::vector<TWordLine> PixelWordLines(const TRunTrace& trace, TScreenPoint pixel,
                                      std::size_t shownWrites,
                                      TNumberStyle style = TNumberStyle::SixDigits);
// Their texts.
std::vector<std::string> PixelLines(const TRunTrace& trace, TScreenPoint pixel,
                                    std::size_t shownWrites,
                                    TNumberStyle style = TNumberStyle::SixDigits);

// The replay's current step as a learner would write it down, one fact a line: which step of the
// run; the curve and segment; the segment's ends in space, in the plane and as pixels (with the
// unrounded column and row the engine's window mapping gave, and how far rounding moved each);
// the rasterizer's case with dx and dy, and the end it starts from with its direction; in a
// midpoint walk, where d starts, what each step adds and what d measures; and the step of the
// walk with its decision value and the increment it added, or the acceptance test that left the
// segment out. After the last step, the fault or the cut that ended the run.
std::vector<std::string> ReplayStepLines(const TRunReplay& replay,
                                         TNumberStyle style = TNumberStyle::SixDigits);

// Which fact of the step a line of ReplayStepLines states, for a front end that sets the facts
// apart: the event, the segment (with the sum that made its curve's parameter), its ends, how
// rounding moved them, the case (with the end it starts from), d's formula, this step of the walk
// (or why the segment was left out), and what ended the run.
enum class TStepLineRole : std::uint8_t {
  Event,
  Segment,
  Ends,
  Rounding,
  Case,
  Formula,
  Step,
  End
};

// "event", "segment", "ends", "rounding", "case", "formula", "step", "end".
std::string_view StepLineRoleName(TStepLineRole role);

struct TStepLine {
  std::string Text;
  TStepLineRole Role;
};

// ReplayStepLines' lines, each with its role.
std::vector<TStepLine> ReplayStepRoleLines(const TRunReplay& replay,
                                           TNumberStyle style = TNumberStyle::SixDigits);

// "left out whole: Q.x = 512 fails 0 <= Q.x < 500; lines are never clipped", for a segment left
// out of a raster `width` by `height`.
std::string LeftOutLine(const TSegmentTrace& segment, int width, int height);

// "step 5 of 16 to (100, 122): d = 12, above 0: the row moves; d adds 2·(m - dx) = -20 and becomes
// -8", for write `index` of the trace.
std::string WalkStepLine(const TRunTrace& trace, std::size_t index);

// "then the run stopped working out the ends of segment 3 of red curve 2: overflow."
std::string StopLine(const TRunTrace& trace, const TRunFault& fault);

// Why the run faulted: the step of the run, the operation and its operands, e.g. "in the window
// mapping: ScaleX = W / (X2 - X1) with X2 - X1 = 0 divided into W = 500". Said after StopLine in
// the replay and the readout, and in the CSV's fault row; it holds no comma. Empty for a fault
// whose site is unnamed.
std::string FaultWhyLine(const TRunFault& fault);

// The words for a step of the run, as the fault lines name it ("the window mapping"); empty for
// a step with no name.
std::string_view StepWords(TRunStep step);

// How a curve's parameter was built where it is a sum of steps, every digit shown: "psi =
// -4.718447854656915e-16: psi1 = -1.57 plus 25 steps of 0.0628, summed one by one in doubles, each
// sum rounded". Empty for a family's first curve, and where the value is not the run's own sum.
std::string ParameterSumLine(const TRunTrace& trace, const TCurveTrace& curve);

// The renderer's note on a family whose parameter does not advance.
std::string StalledFamilyLine(TFamily family);

// "Floating point overflow.": how the renderer names the fault that stopped a run.
std::string FaultLine(FaultKind kind);
// The renderer's note on a run whose trace reached its limit of `writes` pixel writes.
std::string TraceCutLine(std::size_t writes);
// "3 of 72 frames stopped at an arithmetic fault".
std::string FaultedFramesLine(std::int64_t faulted, std::int64_t frames);

// The legend of the two lines a replay draws over a walked segment: the ideal line between the
// ends as the window mapping gave them, and the line between the centres of the pixels they were
// rounded to, which the decision value measures against.
std::string IdealLineLegend();
std::string RoundedLineLegend();

// "event 1234 of 58910, red curve 20 of 50, fi = 2.3864, segment 38 of 50: diagonal up, step 2 of
// 9": write `index` of the trace in one line, as the replay offers to go to it; the readout's two
// lines of a write, joined. `event` is the write's event (TRunTrace::EventOfWrite) and `events`
// the trace's (TRunTrace::Events), which a list of many writes works out once.
std::string WriteEventLine(const TRunTrace& trace, std::size_t index, std::size_t event,
                           std::size_t events, TNumberStyle style = TNumberStyle::SixDigits);

// The writes list of a replay: every write to the pixel in the whole run, in order, one line each
// (WriteEventLine) with its event, for a window to go to. The readout names up to
// ListedPixelWrites of them; the list reaches them all.
std::vector<TWordLine> WriteListLines(const TRunReplay& replay, TScreenPoint pixel,
                                      TNumberStyle style = TNumberStyle::SixDigits);

// Why a replay shows no steps, in one sentence with its full stop, the same in every front end.
enum class TNoReplay : std::uint8_t {
  NoFinishedRun,  // no run has ended since the picture was last cleared
  RunDrawing,     // a run is drawing: the replay follows it once it ends
  OutOfMemory,    // the replay's raster and lists would not fit
};
std::string NoReplayLine(TNoReplay why);

}  // namespace kestrune
