#pragma once

// The sine and cosine at extended precision, of an angle in radians. Every sine and cosine the
// program takes comes from here.
//
// For now both go through the C library's long double functions, which is where the golden
// pictures' values came from. That needs the x87 long double, so a portable build off x86-64 does
// not compile yet; correctly rounded routines on TExtendedParts will take their place.

#include <cmath>

#include "engine/Extended.h"

#if !KESTRUNE_X87_LONG_DOUBLE
#error "Sine and Cosine still need the x87 long double"
#endif

namespace kestrune {

// Inline, so that where both are taken of one angle the compiler may take them in one call.
inline Extended Sine(Extended angle) { return std::sin(static_cast<long double>(angle)); }
inline Extended Cosine(Extended angle) { return std::cos(static_cast<long double>(angle)); }

}  // namespace kestrune
