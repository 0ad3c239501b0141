#include "plot/SurfacePoint.h"

#include <cmath>

#include "engine/SineCosine.h"

namespace kestrune {

TReal48 TReal48::FromDouble(double value, const TFaultSite& site) {
  if (value == 0) return TReal48(0);
  int exponent = 0;
  // value = fraction * 2^exponent with 0.5 <= |fraction| < 1; the fraction keeps 40 bits. Every
  // step is exact in double: the fraction scaled by 2^40 is below 2^40 with 53 bits, its rounding
  // to an integer is exact, and the result has 40 bits and an exponent well inside the range.
  const double fraction = std::frexp(value, &exponent);
  double rounded = std::round(std::ldexp(fraction, 40));  // halves away from zero
  if (std::fabs(rounded) == 0x1p40) {
    rounded /= 2;
    ++exponent;
  }
  // A normal 6-byte real is 1.f * 2^e with -128 <= e <= 126, i.e. exponent - 1 in that range.
  if (exponent - 1 > 126) RaiseFault(FaultKind::Overflow, TOperation::ToReal48, site, value);
  if (exponent - 1 < -128) return TReal48(0);
  return TReal48(std::ldexp(rounded, exponent - 40));
}

// Both come from the one function the point has always used, so a value's sine and cosine are
// the same whether they are worked out here for each point or once and kept.
TSineCosine SineCosine(TReal48 angle) {
  const TExtendedSineCosine both = SineAndCosine(angle.Value());
  return {both.Sine, both.Cosine};
}

TPoint3D SurfacePoint(TReal48 r, TReal48 fi, TReal48 psi) {
  return SurfacePoint(r, SineCosine(fi), SineCosine(psi));
}

}  // namespace kestrune
