#pragma once

#include "engine/DrawState.h"
#include "engine/Extended.h"
#include "plot/PlotRun.h"

namespace kestrune {

// The ten numbers of a Start click, as the number reader gives them: carried at extended
// precision, so that storing one into a double is where a value beyond the double range
// overflows. The defaults are the control panel's initial texts.
struct TRunEntries {
  Extended X1 = -3.5L, X2 = 3.5L, Y1 = -3.5L, Y2 = 3.5L;
  Extended Fi1 = 0, Fi2 = 6.28L, Psi1 = -1.57L, Psi2 = 1.57L;
  Extended Alfa = 30, Beta = 20;
};

struct TViewingAngles {
  double Alfa, Beta;
};

// Stores the entries in the order the control panel reads its boxes: X1, X2, Y1, Y2, Fi1, Fi2,
// Psi1 and Psi2 into the drawing state, then the two angles, which are returned. A value beyond
// the double range overflows where it is stored, with the ones before it stored already.
TViewingAngles StoreRunEntries(TDrawState& state, const TRunEntries& entries);

// What Start does with the numbers it read: stores them, then performs the plot run.
void PlotRun(TDrawState& state, const TRunEntries& entries, TPlotHost& host);

}  // namespace kestrune
