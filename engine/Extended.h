#pragma once

// Two precisions meet in this program. Every real that is stored (a field, a local, a function
// result) is a double. Everything computed between two stores is carried as Extended, a 64-bit
// significand, and rounded once when it is stored. Which knife-edge angles fault and where a pixel
// lands at an exact tie both depend on keeping to this.
//
// Extended is the x87 unit's 80-bit real, and it comes in two implementations with one interface,
// chosen when the program is configured (KESTRUNE_PORTABLE_EXTENDED). On x86-64 it is the unit
// itself, a long double behind a thin wrapper (engine/ExtendedX87.h), as fast as plain long double
// arithmetic. Elsewhere (WebAssembly, ARM) long double is another type, or none, and the same
// arithmetic is done in integers (engine/SoftwareExtended.h): the same format, the same rounding,
// the same special values, so that both draw the very same pictures. A differential test holds
// the two to the same bits.
//
// Faults are found by looking at the values at the points where the arithmetic could trap: a
// divisor, a square root's argument, a value being stored, a value being made an integer. Nothing
// relies on the floating-point status flags or on signals.

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/ArithmeticFault.h"

#if KESTRUNE_PORTABLE_EXTENDED
#include "engine/SoftwareExtended.h"
namespace kestrune {
using Extended = TSoftwareExtended;
}
#else
#include "engine/ExtendedX87.h"
namespace kestrune {
using Extended = TX87Extended;
}
#endif

namespace kestrune {

// Held at extended precision, as the conversions to radians and the run's step need them: π and
// 1/180 rounded to 64 bits, given bit for bit so that both implementations hold the same value.
inline constexpr Extended Pi = Extended::ExactNormal(false, 1, 0xC90FDAA22168C235);
inline constexpr Extended OneOver180 = Extended::ExactNormal(false, -8, 0xB60B60B60B60B60B);

// a1 b1 + a2 b2 + a3 b3, a b + c and c − a b of stored doubles at extended precision, formed left
// to right, each product and each sum rounded once. Worked in integers, the chain keeps its values
// taken apart from step to step (engine/SoftwareExtended.h).
// A TExtendedFactor is a stored double that many such chains take as a factor, the projection's
// and the window mapping's: worked in integers, it is taken apart once.
#if KESTRUNE_PORTABLE_EXTENDED
inline Extended SumOfProducts(double a1, double b1, double a2, double b2, double a3, double b3) {
  return Extended::SumOfProducts(a1, b1, a2, b2, a3, b3);
}
inline Extended ProductPlus(double a, double b, double c) { return Extended::ProductPlus(a, b, c); }
inline Extended MinusProduct(double c, double a, double b) {
  return Extended::MinusProduct(c, a, b);
}
using TExtendedFactor = Extended::TFactor;
inline Extended SumOfProducts(const TExtendedFactor& a1, double b1, const TExtendedFactor& a2,
                              double b2, const TExtendedFactor& a3, double b3) {
  return Extended::SumOfProducts(a1, b1, a2, b2, a3, b3);
}
inline Extended ProductPlus(const TExtendedFactor& a, double b, const TExtendedFactor& c) {
  return Extended::ProductPlus(a, b, c);
}
inline Extended MinusProduct(const TExtendedFactor& c, const TExtendedFactor& a, double b) {
  return Extended::MinusProduct(c, a, b);
}
#else
inline Extended SumOfProducts(double a1, double b1, double a2, double b2, double a3, double b3) {
  return Extended(a1) * b1 + Extended(a2) * b2 + Extended(a3) * b3;
}
inline Extended ProductPlus(double a, double b, double c) { return Extended(a) * b + c; }
inline Extended MinusProduct(double c, double a, double b) { return Extended(c) - Extended(a) * b; }
class TExtendedFactor {
 public:
  constexpr explicit TExtendedFactor(double value) : value_(value) {}
  constexpr double Value() const { return value_; }

 private:
  double value_;
};
inline Extended SumOfProducts(const TExtendedFactor& a1, double b1, const TExtendedFactor& a2,
                              double b2, const TExtendedFactor& a3, double b3) {
  return SumOfProducts(a1.Value(), b1, a2.Value(), b2, a3.Value(), b3);
}
inline Extended ProductPlus(const TExtendedFactor& a, double b, const TExtendedFactor& c) {
  return ProductPlus(a.Value(), b, c.Value());
}
inline Extended MinusProduct(const TExtendedFactor& c, const TExtendedFactor& a, double b) {
  return MinusProduct(c.Value(), a.Value(), b);
}
#endif

// Throws the ArithmeticFault of an operation that faulted, with the why its site and values
// give. Out of line and cold, so that a check costs the path that does not fault only its test.
[[noreturn, gnu::cold, gnu::noinline]] void RaiseFault(FaultKind kind, TOperation operation,
                                                       const TFaultSite& site, Extended first,
                                                       Extended second = 0);

// Each check below takes the site of its call (engine/ArithmeticFault.h), which names the step of
// the run and the formula; unnamed where the caller names none.

// Rounds an extended value to the double it is stored as. A value beyond the double range
// overflows, and a NaN is an invalid operation; a result that underflows is not a fault. One test
// of the double finds both, as cheap as the store itself (PlotRunBench, callgrind).
inline double StoreReal(Extended value, const TFaultSite& site = UnnamedSite) {
  const double stored = static_cast<double>(value);
  if (!(std::fabs(stored) <= std::numeric_limits<double>::max())) {
    RaiseFault(IsNaN(value) ? FaultKind::InvalidOperation : FaultKind::Overflow, TOperation::Store,
               site, value);
  }
  return stored;
}

// A plain double addition, as the running parameter values advance.
inline double AddReal(double a, double b, const TFaultSite& site = UnnamedSite) {
  const double sum = a + b;
  if (std::isinf(sum)) RaiseFault(FaultKind::Overflow, TOperation::Add, site, a, b);
  return sum;
}

// x / 0 is a division by zero, but 0 / 0 is an invalid operation.
inline Extended Divide(Extended numerator, Extended divisor, const TFaultSite& site = UnnamedSite) {
  if (divisor == 0) {
    RaiseFault(numerator == 0 ? FaultKind::InvalidOperation : FaultKind::DivisionByZero,
               TOperation::Divide, site, numerator, divisor);
  }
  return numerator / divisor;
}

inline Extended SquareRoot(Extended value, const TFaultSite& site = UnnamedSite) {
  if (value < 0) RaiseFault(FaultKind::InvalidOperation, TOperation::SquareRoot, site, value);
  return Sqrt(value);
}

// Rounds to the nearest integer with ties to even (2.5 -> 2, 3.5 -> 4, -0.5 -> 0). A result
// outside the signed 32-bit range is an invalid operation. Values that cannot fit are turned away
// before the rounding, so it only ever sees ones whose integer it holds exactly.
inline std::int32_t RoundToInt32(Extended value, const TFaultSite& site = UnnamedSite) {
#if KESTRUNE_PORTABLE_EXTENDED
  // The pixels' case first, tested on the exponent alone (PlotRunDefaults/500 437 -> 423 us).
  if (std::int32_t rounded; RoundsToInt32(value, rounded)) return rounded;
#endif
  if (!(value >= -2147483649.0 && value <= 2147483648.0)) {
    RaiseFault(FaultKind::InvalidOperation, TOperation::RoundToInteger, site, value);
  }
  // Here the integer, just beyond the range, stands for the value: both read the same in six
  // digits, and the value need not be kept past the rounding.
  const std::int64_t rounded = RoundToEvenInteger(value);
  if (rounded < -2147483648LL || rounded > 2147483647LL) {
    RaiseFault(FaultKind::InvalidOperation, TOperation::RoundToInteger, site, Extended(rounded));
  }
  return static_cast<std::int32_t>(rounded);
}

}  // namespace kestrune
