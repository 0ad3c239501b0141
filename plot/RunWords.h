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

// A number of the run as the explanations write it: six significant digits, with a point.
std::string ExplanationNumber(double value);

// "green curve 12 of 51, psi = 0.2512, segment 7 of 50": curves and segments counted from 1.
std::string SegmentName(const TRunTrace& trace, const TSegmentTrace& segment);

// The readout's first line: "column 3, row 4   red 255, green 0, blue 0".
std::string PixelColourLine(TScreenPoint pixel, int red, int green, int blue);

// The plane points the pixel stands for under the mapping, one range an axis:
// "x = 0.25 in [0.245, 0.255]   y = ...".
std::string PlaneRangeLine(TScreenPoint pixel, const TWindowMapping& mapping);

// The whole readout of a pixel whose colour is `red`, `green`, `blue`: its colour line, the plane
// range where a window mapping has been set (nullptr where none has), and who wrote it among the
// first `shownWrites` writes of the run's trace (nullptr while no run has ended).
std::vector<std::string> ReadoutLines(TScreenPoint pixel, int red, int green, int blue,
                                      const TWindowMapping* mapping, const TRunTrace* trace,
                                      std::size_t shownWrites);

// Lines that explain who wrote the pixel in the first `shownWrites` writes of the trace (the
// replay shows the picture as it stood then; all of them where it is the trace's size or more).
std::vector<std::string> PixelLines(const TRunTrace& trace, TScreenPoint pixel,
                                    std::size_t shownWrites);

// The replay's current step as a learner would write it down, one fact a line: which step of the
// run; the curve and segment; the segment's ends in space, in the plane and as pixels (with the
// unrounded column and row the engine's window mapping gave); the rasterizer's case with dx and
// dy; and the step of the walk with its decision value, or the acceptance test that left the
// segment out. After the last step, the fault or the cut that ended the run.
std::vector<std::string> ReplayStepLines(const TRunReplay& replay);

// "left out whole: Q.x = 512 fails 0 <= Q.x < 500; lines are never clipped", for a segment left
// out of a raster `width` by `height`.
std::string LeftOutLine(const TSegmentTrace& segment, int width, int height);

// "step 5 of 16 to (100, 122): d = 12, the row moves; d becomes -8", for write `index` of the
// trace.
std::string WalkStepLine(const TRunTrace& trace, std::size_t index);

// "then the run stopped working out the ends of segment 3 of red curve 2: overflow."
std::string StopLine(const TRunTrace& trace, const TRunFault& fault);

// Why the run faulted: the step of the run, the operation and its operands, e.g. "in the window
// mapping: ScaleX = W / (X2 - X1) with X2 - X1 = 0 divided into W = 500". Said after StopLine in
// the replay and the readout, and in the CSV's fault row; it holds no comma. Empty for a fault
// whose site is unnamed.
std::string FaultWhyLine(const TRunFault& fault);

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

}  // namespace kestrune
