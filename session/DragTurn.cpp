/*
 * Both angles are turned from their texts at the start of the drag, not from the last answer, so
 * successive calls do not add up.
 */
#include "session/DragTurn.h"

#include "plot/PanelWords.h"
#include "plot/RunEntries.h"
#include "session/Session.h"
#include "text/AngleTurn.h"

namespace kestrune {

namespace {

// The angle turned by `steps` of the drag's rate, or why it cannot be.
bool Turned(std::string_view key, std::string_view text, int steps, std::string& turned,
            std::string& why) {
  // Skips TurnAngle, so an angle that has not moved may hold any text without stopping the other.
  if (steps == 0) {
    turned = std::string(text);
    return true;
  }
  const TAngleTurn turn = TurnAngle(text, DragTurnRate, steps, DefaultTurnStep);
  if (turn.Text.empty()) {
    why = CannotTurnLine(*FindRunEntry(key), turn.Why);
    return false;
  }
  turned = turn.Text;
  return true;
}

}  // namespace

TDragTurn DragTurn(std::string_view alfaText, std::string_view betaText, int dx, int dy) {
  TDragTurn answer;
  // 10 pixels right asks for -10 steps of 0.5 degrees, Alfa less 5; if Alfa fails, Beta is not
  // tried.
  if (!Turned("alfa", alfaText, -dx, answer.AlfaText, answer.Why) ||
      !Turned("beta", betaText, dy, answer.BetaText, answer.Why))
    return {.Why = answer.Why};
  return answer;
}

}  // namespace kestrune
