#include "plot/RunEntries.h"

namespace kestrune {

TViewingAngles StoreRunEntries(TDrawState& state, const TRunEntries& entries) {
  state.X1 = StoreReal(entries.X1);
  state.X2 = StoreReal(entries.X2);
  state.Y1 = StoreReal(entries.Y1);
  state.Y2 = StoreReal(entries.Y2);
  state.Fi1 = StoreReal(entries.Fi1);
  state.Fi2 = StoreReal(entries.Fi2);
  state.Psi1 = StoreReal(entries.Psi1);
  state.Psi2 = StoreReal(entries.Psi2);
  const double Alfa = StoreReal(entries.Alfa);
  const double Beta = StoreReal(entries.Beta);
  return {Alfa, Beta};
}

void PlotRun(TDrawState& state, const TRunEntries& entries, TPlotHost& host) {
  const TViewingAngles angles = StoreRunEntries(state, entries);
  PlotRun(state, angles.Alfa, angles.Beta, host);
}

}  // namespace kestrune
