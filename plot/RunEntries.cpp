#include "plot/RunEntries.h"

#include <algorithm>
#include <stdexcept>

#include "text/NumberReader.h"

namespace kestrune {

Extended InitialValue(Extended TRunEntries::*field) {
  for (const TRunEntry& entry : RunEntryTable)
    if (entry.Field == field) return ReadNumber(entry.InitialText).Value;
  throw std::logic_error("a number of a run without its row in RunEntryTable");
}

const TRunEntry* FindRunEntry(std::string_view key) {
  for (const TRunEntry& entry : RunEntryTable)
    if (entry.Key() == key) return &entry;
  return nullptr;
}

std::array<const TRunEntry*, RunEntryTable.size()> ShownRunEntries() {
  std::array<const TRunEntry*, RunEntryTable.size()> shown{};
  for (std::size_t i = 0; i < shown.size(); ++i) shown[i] = &RunEntryTable[i];
  std::stable_sort(shown.begin(), shown.end(),
                   [](const TRunEntry* a, const TRunEntry* b) { return a->Column < b->Column; });
  return shown;
}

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
