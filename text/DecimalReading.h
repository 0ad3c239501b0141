#pragma once

// Decimal → binary, exactly: a number's digits and power of ten rounded once to the nearest
// value with a 64-bit significand (the extended type), or to the nearest double, ties to even.
// Any number of digits and any exponent: a value beyond the largest finite one is infinite, one
// below half the smallest subnormal is zero, and subnormals round as the x87 unit's do.
//
// The work is done on exact big integers, so the result never depends on the machine's floating
// point or on the C library.

#include "engine/ExtendedParts.h"
#include "text/NumberTokens.h"

namespace kestrune {

TExtendedParts NearestExtended(const TDecimalNumber& number);
double NearestDouble(const TDecimalNumber& number);

}  // namespace kestrune
