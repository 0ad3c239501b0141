/*
 * Connects the table of the ten numbers with the run: it looks rows up, orders them for display,
 * and stores a set of entries in the drawing state before drawing. Defaults come from reading each
 * row's initial text, so the table remains their one source. Storing comes before the run, which
 * takes its limits from the state and its two angles as arguments.
 */
#include "plot/RunEntries.h"

#include <algorithm>
#include <stdexcept>

#include "text/NumberReader.h"

namespace kestrune {

// The row is found by comparing member pointers. Each default member of TRunEntries calls this, so
// a default-constructed set reads its texts anew.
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
  // Columns sort in enumerator order, which brings alfa and beta from the end of the table to the
  // front. The sort must be stable to keep the table's order within a column, such as x1 before
  // x2.
  std::stable_sort(shown.begin(), shown.end(),
                   [](const TRunEntry* a, const TRunEntry* b) { return a->Column < b->Column; });
  return shown;
}

namespace {

// Each site names the number being stored, so that a fault can tell which one it was.
constexpr TFaultSite StoreX1{TRunStep::StoringEntries, "X1"};
constexpr TFaultSite StoreX2{TRunStep::StoringEntries, "X2"};
constexpr TFaultSite StoreY1{TRunStep::StoringEntries, "Y1"};
constexpr TFaultSite StoreY2{TRunStep::StoringEntries, "Y2"};
constexpr TFaultSite StoreFi1{TRunStep::StoringEntries, "Fi1"};
constexpr TFaultSite StoreFi2{TRunStep::StoringEntries, "Fi2"};
constexpr TFaultSite StorePsi1{TRunStep::StoringEntries, "Psi1"};
constexpr TFaultSite StorePsi2{TRunStep::StoringEntries, "Psi2"};
constexpr TFaultSite StoreAlfa{TRunStep::StoringEntries, "Alfa"};
constexpr TFaultSite StoreBeta{TRunStep::StoringEntries, "Beta"};

}  // namespace

TViewingAngles StoreRunEntries(TDrawState& state, const TRunEntries& entries) {
  state.X1 = StoreReal(entries.X1, StoreX1);
  state.X2 = StoreReal(entries.X2, StoreX2);
  state.Y1 = StoreReal(entries.Y1, StoreY1);
  state.Y2 = StoreReal(entries.Y2, StoreY2);
  state.Fi1 = StoreReal(entries.Fi1, StoreFi1);
  state.Fi2 = StoreReal(entries.Fi2, StoreFi2);
  state.Psi1 = StoreReal(entries.Psi1, StorePsi1);
  state.Psi2 = StoreReal(entries.Psi2, StorePsi2);
  // The angles come last, so a fault in either leaves all eight limits already replaced.
  const double Alfa = StoreReal(entries.Alfa, StoreAlfa);
  const double Beta = StoreReal(entries.Beta, StoreBeta);
  return {Alfa, Beta};
}

double ViewShapeY2(double x1, double x2, double y1, int clientWidth, int clientHeight) {
  // Both sizes are widened first, so the whole formula runs at extended precision. For x from -3.5
  // to 3.5, y1 = -3.5 and a 400 by 300 area: 300 * 7 / 400 - 3.5 = 1.75.
  const Extended height = clientHeight;
  const Extended width = clientWidth;
  return StoreReal(Divide(height * (Extended(x2) - x1), width) + y1);
}

void PlotRun(TDrawState& state, const TRunEntries& entries, TPlotHost& host) {
  // A fault while storing leaves here, before the run has cleared the raster.
  const TViewingAngles angles = StoreRunEntries(state, entries);
  PlotRun(state, angles.Alfa, angles.Beta, host);
}

}  // namespace kestrune
