#pragma once

// Numbers written in decimal from their exact expansion, as the readout and the explanations have
// always written them, the way the toolkit of the windows does: a dropped half rounds away from
// zero (where the C library takes it to even), and a zero has no sign. FixedPointText rounds the
// control panel's y to with the same carry.

#include <string>

#include "text/DecimalDigits.h"

namespace kestrune {

// Adds one to the last digit of a run of decimal digits (a point may stand among them); returns
// whether the carry ran out of the front, the caller then writing a 1 before them.
bool CarryIntoLastDigit(std::string& digits);

// `decimals` digits after the point: "0.250", "-3", "nan", "-inf".
std::string FixedDecimalText(double value, int decimals);

// `significant` digits, without the zeros that end them, in exponent form where the exponent is
// below -4 or not below the count of digits: "0.333333", "1e+06", "1.23457e-05".
std::string GeneralDecimalText(double value, int significant);
// The same for the value of that sign and magnitude.
std::string GeneralDecimalText(bool negative, const TBinaryValue& magnitude, int significant);

}  // namespace kestrune
