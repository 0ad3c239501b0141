#pragma once

#include <string>

namespace kestrune {

// Writes a value fixed-point with exactly two decimals, in a field at least 4 characters wide, the
// way the control panel shows the upper y limit.
//
// The rounding works on the value's decimal expansion to 18 significant digits and takes halves
// away from zero there. So 0.125 (stored exactly) gives "0.13", while 2.675 (stored as
// 2.67499999999999982...) gives "2.67". A negative value that rounds to zero keeps its minus sign
// ("-0.00"); a zero of either sign is "0.00". From 1e36 in magnitude on, the text switches to
// exponent form with two decimals ("1.00E+36"), which the number reader reads back.
std::string FixedPointText(double value);

}  // namespace kestrune
