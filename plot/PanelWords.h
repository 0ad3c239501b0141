#pragma once

// The control panel's words for every front end: its column headings (what each box is for is
// RunEntryTable's), and the sentences it says of a box (a text that is not a number, an angle that
// cannot be turned) and of a picture's settings. The desktop's windows and the web page both show
// these, so that the two panels never word a thing differently.

#include <cstdint>
#include <string>
#include <string_view>

#include "plot/RunEntries.h"

namespace kestrune {

// "Projection", "Scale", "Parameters limits".
std::string_view ColumnHeading(TPanelColumn column);

// "\"abc\" is not a number; the value 0 was used.": a box whose text the number reader took only
// in part (or not at all), and the value the run used instead.
std::string NotANumberWarning(std::string_view text, double valueUsed);

// The four turns of the viewing angles, one step each way.
enum class TTurn { Right, Left, Up, Down };
// "Turn right", ...
std::string_view TurnName(TTurn turn);
// +1 or -1 steps, of the horizontal angle (Right, Left) or the vertical one (Up, Down).
int TurnSteps(TTurn turn);
const TRunEntry& TurnedEntry(TTurn turn);
// "Horizont. angle cannot be turned: WHY."
std::string CannotTurnLine(const TRunEntry& entry, std::string_view why);

// Why there are no settings to copy or to save with the picture: it is not one run's.
std::string_view NoSettingsToCopyLine();
// The notice that a picture will be saved without settings; `mixed`: more than one run drew it.
std::string_view NoSettingsGoWithItLine(bool mixed);

// Why the page offers no trace to download as CSV, one sentence with its full stop: the trace is
// one whole run's, as the renderer writes it.
enum class TNoTrace : std::uint8_t {
  NoFinishedRun,  // no run has ended since the picture was last cleared
  RunDrawing,     // a run is drawing
  Mixed,          // the picture is of more than one run
  Stopped,        // the run was stopped before it ended
};
std::string_view NoTraceLine(TNoTrace why);

}  // namespace kestrune
