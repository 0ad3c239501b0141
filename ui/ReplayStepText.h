#pragma once

#include <QString>

#include "plot/RunWords.h"

namespace kestrune {

class TRunReplay;

// The replay's current step as a learner would write it down, one fact a line: which step of the
// run; the curve and segment; the segment's ends in space, in the plane and as pixels (with the
// unrounded column and row the engine's window mapping gave); the rasterizer's case with
// dx and dy; and the step of the walk with its decision value, or the acceptance test that left
// the segment out. After the last step, the fault or the cut that ended the run.
//
// Everything comes from the trace: the values the walks recorded, never a walk done again.
QString ReplayStepText(const TRunReplay& replay, TNumberStyle style);

}  // namespace kestrune
