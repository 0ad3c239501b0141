/*
 * Turns an angle in decimal: the texts become TDecimal values, AddDecimals adds the step `steps`
 * times, and the result holds either the new text or the reason there is none.
 */
#include "text/AngleTurn.h"

#include <cmath>
#include <optional>

#include "text/DecimalSum.h"
#include "text/NumberReader.h"
#include "text/ShortestText.h"

namespace kestrune {

TAngleTurn TurnAngle(std::string_view angleText, std::string_view stepText, int steps,
                     std::string_view defaultStep) {
  std::optional<TDecimal> step = ReadDecimal(stepText);
  // *step is dereferenced below without another check, so defaultStep must itself read as a
  // decimal.
  if (!step || step->Mantissa <= 0) step = ReadDecimal(defaultStep);

  std::optional<TDecimal> angle = ReadDecimal(angleText);
  // The value a run would use, as the shortest text of the double it is stored as.
  const double value = static_cast<double>(ReadNumber(angleText).Value);
  // 1e400 fits a TDecimal, so only the cast to double shows the overflow.
  if (!std::isfinite(value))
    return {"", std::string(angleText) +
                    " lies beyond the range of a real; Start would stop at "
                    "it with an overflow"};
  // Reached for "12abc", which turns from 12, and for numbers of more than 36 digits.
  if (!angle) angle = ReadDecimal(ShortestText(value));
  const std::optional<TDecimal> turned = angle ? AddDecimals(*angle, *step, steps) : std::nullopt;
  if (!turned)
    return {"", "its value turned by " + DecimalText(*step) +
                    " needs more than 36 digits to be worked exactly"};
  return {DecimalText(*turned), ""};
}

}  // namespace kestrune
