#pragma once

// Two precisions meet in this program. Every real that is stored (a field, a local, a function
// result) is a double. Everything computed between two stores is carried as Extended, a 64-bit
// significand, and rounded once when it is stored. Which knife-edge angles fault and where a pixel
// lands at an exact tie both depend on keeping to this.
//
// Faults are found by looking at the values at the points where the arithmetic could trap: a
// divisor, a square root's argument, a value being stored, a value being made an integer. Nothing
// relies on the floating-point status flags or on signals.

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/ArithmeticFault.h"

namespace kestrune {

using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64,
              "Kestrune's arithmetic needs a long double with a 64-bit significand (x86-64)");

// Held at extended precision, as the conversions to radians and the run's step need them.
inline constexpr Extended Pi = 3.141592653589793238462643383279502884L;
inline constexpr Extended OneOver180 = 1.0L / 180.0L;

// Rounds an extended value to the double it is stored as. A value beyond the double range
// overflows; a result that underflows is not a fault.
inline double StoreReal(Extended value) {
  if (std::isnan(value)) throw ArithmeticFault(FaultKind::InvalidOperation);
  const double stored = static_cast<double>(value);
  if (std::isinf(stored)) throw ArithmeticFault(FaultKind::Overflow);
  return stored;
}

// A plain double addition, as the running parameter values advance.
inline double AddReal(double a, double b) {
  const double sum = a + b;
  if (std::isinf(sum)) throw ArithmeticFault(FaultKind::Overflow);
  return sum;
}

// x / 0 is a division by zero, but 0 / 0 is an invalid operation.
inline Extended Divide(Extended numerator, Extended divisor) {
  if (divisor == 0) {
    throw ArithmeticFault(numerator == 0 ? FaultKind::InvalidOperation : FaultKind::DivisionByZero);
  }
  return numerator / divisor;
}

inline Extended SquareRoot(Extended value) {
  if (value < 0) throw ArithmeticFault(FaultKind::InvalidOperation);
  return std::sqrt(value);
}

// Rounds to the nearest integer with ties to even (2.5 -> 2, 3.5 -> 4, -0.5 -> 0). A result
// outside the signed 32-bit range is an invalid operation.
//
// The x87 unit's integer store rounds in the current rounding mode, to nearest with ties to even,
// exactly as nearbyint does, in one instruction where nearbyint saves and restores the whole
// floating-point environment around the rounding (and llrint, the same store, is a library
// call). Values that cannot fit are turned away before it, so it only ever sees ones whose
// integer it holds exactly.
inline std::int32_t RoundToInt32(Extended value) {
  if (!(value >= -2147483649.0L && value <= 2147483648.0L)) {
    throw ArithmeticFault(FaultKind::InvalidOperation);
  }
  long long rounded;
  asm("fistpll %0" : "=m"(rounded) : "t"(value) : "st");
  if (rounded < -2147483648LL || rounded > 2147483647LL) {
    throw ArithmeticFault(FaultKind::InvalidOperation);
  }
  return static_cast<std::int32_t>(rounded);
}

}  // namespace kestrune
