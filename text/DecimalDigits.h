#pragma once

// Binary → decimal digits, exactly: the shortest digits that read back to the same binary value,
// or a fixed count of digits rounded from the exact binary value. Big integers carry the value
// and the distances to its neighbours, so no digit depends on the machine's floating point or on
// the C library.

#include <cstdint>

#include "text/NumberTokens.h"

namespace kestrune {

// A positive binary value, Significand · 2^Exponent, as one of a binary format's values: the
// values that read back to it lie up to half the distance to each neighbour. The neighbour below
// is nearer (half as far) when the value is a power of two above the smallest normal one.
struct TBinaryValue {
  std::uint64_t Significand = 0;
  int Exponent = 0;
  bool NearerBelow = false;
};

// The magnitude of a finite, non-zero double.
TBinaryValue BinaryValueOf(double value);

// The fewest significant digits whose number reads back to the value under rounding to nearest
// with ties to even; of two such, the one nearer the value (at an exact tie, the even digit).
TDecimalNumber ShortestDigits(const TBinaryValue& value);

// The value's first `count` significant digits (count >= 1), the last rounded to nearest with
// ties to even from the exact value. Trailing zeros are kept.
TDecimalNumber RoundedDigits(const TBinaryValue& value, int count);

}  // namespace kestrune
