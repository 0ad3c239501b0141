#pragma once

#include "engine/Extended.h"
#include "engine/Types.h"

namespace kestrune {

// A 6-byte real: a 40-bit significand (hidden leading 1 and 39 fraction bits) with an 8-bit
// exponent biased by 129. The value is kept as the Extended it stands for, which holds it exactly.
class TReal48 {
 public:
  // Rounds to the nearest 6-byte real, ties away from zero. A magnitude of 2^127 (about 1.7e38)
  // or more does not fit and overflows; one below 2^-128 becomes 0.
  static TReal48 FromDouble(double value, const TFaultSite& site = UnnamedSite);

  Extended Value() const { return value_; }

 private:
  explicit TReal48(Extended value) : value_(value) {}
  Extended value_;
};

// The sine and cosine of a parameter value, at extended precision.
struct TSineCosine {
  Extended sine = 0;
  Extended cosine = 1;
};

TSineCosine SineCosine(TReal48 angle);

// The sphere of radius r about the origin. Each coordinate is a product formed left to right at
// extended precision and stored once.
TPoint3D SurfacePoint(TReal48 r, TReal48 fi, TReal48 psi);

// The same point from the sines and cosines of fi and psi, for a caller that has them already:
// SurfacePoint(r, SineCosine(fi), SineCosine(psi)) is SurfacePoint(r, fi, psi), bit for bit.
// Defined here so that the plot run builds each point in place.
inline constexpr TFaultSite PointXSite{TRunStep::CurvePoints, "x = r sin fi cos psi"};
inline constexpr TFaultSite PointYSite{TRunStep::CurvePoints, "y = r cos fi cos psi"};
inline constexpr TFaultSite PointZSite{TRunStep::CurvePoints, "z = r sin psi"};

// The factors of a point that depend on fi alone and on psi alone. Along a curve one angle is
// fixed, and the other runs through the same values on every curve of its family, so the plot run
// works out each angle's factors once. The products are formed as in the point's formulas, left
// to right: x = (r sin fi) cos psi, y = (r cos fi) cos psi.
struct TFiFactors {
  Extended rSine, rCosine;  // r sin fi, r cos fi
};
struct TPsiFactors {
  Extended cosine;  // cos psi
  double z;         // r sin psi, stored
};
inline TFiFactors FiFactors(TReal48 r, const TSineCosine& fi) {
  return {r.Value() * fi.sine, r.Value() * fi.cosine};
}
// With |sin psi| <= 1 and r a 6-byte real, z cannot overflow, so storing it before x and y
// changes no fault.
inline TPsiFactors PsiFactors(TReal48 r, const TSineCosine& psi) {
  return {psi.cosine, StoreReal(r.Value() * psi.sine, PointZSite)};
}
inline TPoint3D SurfacePoint(const TFiFactors& fi, const TPsiFactors& psi) {
  return {StoreReal(fi.rSine * psi.cosine, PointXSite),
          StoreReal(fi.rCosine * psi.cosine, PointYSite), psi.z};
}
inline TPoint3D SurfacePoint(TReal48 r, const TSineCosine& fi, const TSineCosine& psi) {
  return SurfacePoint(FiFactors(r, fi), PsiFactors(r, psi));
}

}  // namespace kestrune
