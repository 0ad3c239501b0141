#pragma once

// The sine and cosine at extended precision, of an angle in radians. Every sine and cosine the
// program takes comes from here: correctly rounded to the 64-bit significand (engine/CorrectSine),
// in integer arithmetic, so that they are the same on every machine and with either Extended.

#include "engine/CorrectSine.h"
#include "engine/Extended.h"

namespace kestrune {

struct TExtendedSineCosine {
  Extended Sine;
  Extended Cosine;
};

// Both of one angle, from one argument reduction.
inline TExtendedSineCosine SineAndCosine(Extended angle) {
  const TSineCosineParts both = SineCosineParts(PartsOf(angle));
  return {Extended::FromParts(both.Sine), Extended::FromParts(both.Cosine)};
}

inline Extended Sine(Extended angle) { return Extended::FromParts(SineParts(PartsOf(angle))); }
inline Extended Cosine(Extended angle) { return Extended::FromParts(CosineParts(PartsOf(angle))); }

}  // namespace kestrune
