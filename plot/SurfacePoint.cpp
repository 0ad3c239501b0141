#include "plot/SurfacePoint.h"

#include <cmath>

namespace kestrune {

TReal48 TReal48::FromDouble(double value) {
  if (value == 0) return TReal48(0);
  int exponent = 0;
  // value = fraction * 2^exponent with 0.5 <= |fraction| < 1; the fraction keeps 40 bits.
  const Extended fraction = std::frexp(Extended(value), &exponent);
  Extended rounded = std::round(std::ldexp(fraction, 40));  // halves away from zero
  if (std::fabs(rounded) == 0x1p40L) {
    rounded /= 2;
    ++exponent;
  }
  // A normal 6-byte real is 1.f * 2^e with -128 <= e <= 126, i.e. exponent - 1 in that range.
  if (exponent - 1 > 126) throw ArithmeticFault(FaultKind::Overflow);
  if (exponent - 1 < -128) return TReal48(0);
  return TReal48(std::ldexp(rounded, exponent - 40));
}

// Both come from the one function the point has always used, so a value's sine and cosine are
// the same whether they are worked out here for each point or once and kept.
TSineCosine SineCosine(TReal48 angle) { return {std::sin(angle.Value()), std::cos(angle.Value())}; }

TPoint3D SurfacePoint(TReal48 r, TReal48 fi, TReal48 psi) {
  return SurfacePoint(r, SineCosine(fi), SineCosine(psi));
}

}  // namespace kestrune
