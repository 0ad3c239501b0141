/*
 * Holds the panel's wording and the small rules that go with its turns. For one turn, TurnName
 * gives the label, TurnedEntry the angle it changes and TurnSteps the direction. Fixed sentences
 * are returned as views of string literals, valid for the whole program; those that include a
 * caller's text are built as new strings.
 */
#include "plot/PanelWords.h"

#include <array>

#include "text/ShortestText.h"

namespace kestrune {

std::string_view ColumnHeading(TPanelColumn column) {
  switch (column) {
    case TPanelColumn::Projection:
      return "Projection";
    case TPanelColumn::Scale:
      return "Scale";
    case TPanelColumn::ParametersLimits:
      return "Parameters limits";
  }
  // Reached only by a value outside the enumeration. With no default case, a compiler can warn
  // when a new column lacks its heading.
  return {};
}

std::string NotANumberWarning(std::string_view text, double valueUsed) {
  std::string warning = "\"";
  warning.append(text).append("\" is not a number; the value ");
  warning.append(ShortestText(valueUsed)).append(" was used.");
  return warning;
}

std::string_view TurnName(TTurn turn) {
  switch (turn) {
    case TTurn::Right:
      return "Turn right";
    case TTurn::Left:
      return "Turn left";
    case TTurn::Up:
      return "Turn up";
    case TTurn::Down:
      return "Turn down";
  }
  return {};
}

int TurnSteps(TTurn turn) { return turn == TTurn::Right || turn == TTurn::Up ? 1 : -1; }

// Left and right share one entry, up and down the other. The lookup's result is dereferenced
// unchecked, so both keys must stay in the run entry table.
const TRunEntry& TurnedEntry(TTurn turn) {
  const std::string_view key = turn == TTurn::Right || turn == TTurn::Left ? "alfa" : "beta";
  return *FindRunEntry(key);
}

// The full stop is added here, so `why` comes without one.
std::string CannotTurnLine(const TRunEntry& entry, std::string_view why) {
  return std::string(entry.Label) + " cannot be turned: " + std::string(why) + ".";
}

std::string_view NoSettingsToCopyLine() {
  return "There are no settings to copy: the picture shown is not the picture of one run";
}

std::string_view NoSettingsGoWithItLine(bool mixed) {
  return mixed ? "This picture will carry no settings: it was drawn by more than one run (Start "
                 "was pressed while a run drew), so Open settings… cannot draw it again."
               : "This picture will carry no settings: no run has drawn it.";
}

std::string_view NoTraceLine(TNoTrace why) {
  switch (why) {
    case TNoTrace::RunDrawing:
      return "A run is drawing: its trace can be downloaded once it ends.";
    case TNoTrace::Mixed:
      return "This picture has no one trace: it was drawn by more than one run (Start was pressed "
             "while a run drew).";
    case TNoTrace::Stopped:
      return "This picture has no whole trace: its run was stopped before it ended.";
    case TNoTrace::NoFinishedRun:
      // Leaves the switch for the sentence below, which also answers a value outside the
      // enumeration.
      break;
  }
  return "No run has ended yet: once Start has drawn the picture, its trace can be downloaded.";
}

}  // namespace kestrune
