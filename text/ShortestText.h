#pragma once

// The shortest text that reads back to exactly the same value, for a double and for an extended
// value, byte for byte what std::to_chars(first, last, value) writes: the shortest digits, as
// fixed-point or with an exponent, whichever is shorter (fixed-point at a tie); a whole number in
// fixed-point shows all its exact digits ("12345678901234567168"); the exponent has a sign and at
// least two digits ("1e+22", "5e-324"); "-0", "inf", "-inf", "nan" and "-nan" as they are.
//
// Exact in our own code, so the text is the same on every machine and with every C library.

#include <string>

#include "engine/ExtendedParts.h"

namespace kestrune {

std::string ShortestText(double value);
// Reads back to the same parts through NearestExtended.
std::string ShortestText(const TExtendedParts& value);

}  // namespace kestrune
