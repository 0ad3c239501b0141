#pragma once

// The sine and cosine at extended precision, of an angle in radians. Every sine and cosine the
// program takes comes from here: correctly rounded, in integer arithmetic (engine/CorrectSine.h),
// so that every machine and either implementation of Extended draws the same pictures. The C
// library's sinl and cosl, which drew the pictures before, are off by an ulp now and then and
// exist only where long double is the x87 type.

#include "engine/CorrectSine.h"
#include "engine/Extended.h"

namespace kestrune {

struct TExtendedSineCosine {
  Extended Sine;
  Extended Cosine;
};

inline Extended Sine(Extended angle) { return Extended::FromParts(SineParts(PartsOf(angle))); }
inline Extended Cosine(Extended angle) { return Extended::FromParts(CosineParts(PartsOf(angle))); }

// Both from one reduction of the angle.
inline TExtendedSineCosine SineAndCosine(Extended angle) {
  const TSineCosineParts both = SineCosineParts(PartsOf(angle));
  return {Extended::FromParts(both.Sine), Extended::FromParts(both.Cosine)};
}

}  // namespace kestrune
