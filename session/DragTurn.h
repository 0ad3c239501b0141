#pragma once

// Turning the sphere by dragging the view: the angles' texts when the drag began and how far the
// pointer has gone since, in logical (CSS) pixels -> the angles' new texts, worked in decimal as
// the turn keys work them, or why an angle cannot be turned.
//
// The drag turns the sphere as a 3-D viewer does: its front follows the pointer. Screen right is
// the direction (-sin Alfa, cos Alfa, 0), so the viewer's place moves right as Alfa grows and
// the sphere's front then moves left: a drag to the right makes Alfa smaller. Beta is the
// height of the viewer's place, so a drag down, which takes the front down, makes Beta larger.

#include <string>
#include <string_view>

namespace kestrune {

// The degrees one logical pixel of a drag turns an angle by.
inline constexpr std::string_view DragTurnRate = "0.5";

struct TDragTurn {
  std::string AlfaText;
  std::string BetaText;
  // "Horizont. angle cannot be turned: WHY." where one of the angles cannot be turned; the texts
  // are then empty.
  std::string Why;
};

// The angles `alfaText` and `betaText`, as the boxes held them when the drag began, turned by a
// drag of `dx` pixels to the right and `dy` pixels down. An angle the drag has not moved keeps its
// text as it stands, so a drag back to where it began gives the texts it began with.
TDragTurn DragTurn(std::string_view alfaText, std::string_view betaText, int dx, int dy);

}  // namespace kestrune
