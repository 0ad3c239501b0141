#pragma once

// Turning the sphere by keys: an angle box's text and the turn step → the angle's new text,
// worked in decimal ("0.1" turned right by 5 is "5.1"), or why the angle cannot be turned.

#include <string>
#include <string_view>

namespace kestrune {

struct TAngleTurn {
  std::string Text;  // the turned angle as a user would type it; empty where it cannot be turned
  std::string Why;   // a sentence's end: "1e400 lies beyond the range of a real"
};

// Turns the angle `angleText` by `steps` times `stepText`. A text that is not a number turns from
// the value a run would take from it; a step that is not a number, or is 0 or below, is the default
// step.
TAngleTurn TurnAngle(std::string_view angleText, std::string_view stepText, int steps,
                     std::string_view defaultStep);

}  // namespace kestrune
