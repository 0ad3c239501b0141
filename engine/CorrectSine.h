#pragma once

// Sine and cosine of an extended real, correctly rounded to its 64-bit significand (to nearest;
// a tie cannot occur, as the sine and cosine of a nonzero rational are irrational). Integer
// arithmetic only, so that every machine gets the same bits.
//
// argument → quarter turns and a remainder (Payne–Hanek: the significand times the bits of 2/π
// that matter at its exponent) → remainder in radians → Taylor series in its square, at fixed
// point → a rounding check against the error bound of the pass → the same at twice the bits
// while the value lies too close to a rounding boundary.
//
// The first pass works at 128 bits; it is undecided only where the result falls within about
// 2^-57 of its ulp of a midpoint, and then passes at 256, 512 and 1024 bits follow. The table of
// 2/π covers every finite extended argument: x · 2/π never comes closer to an integer than 2^-77
// (engine/MakeSineConstants.cpp --closest-quarter-turn, from the continued fractions of
// 2^E · 2/π), so the remainder keeps at least 114 good bits in the first pass. Should even the
// 1024-bit pass be undecided (a result within 2^-950 of a midpoint, which no one has found for
// any 64-bit argument and which chance would not place among the 2^79 of them), its nearest
// value is returned.

#include <optional>
#include <vector>

#include "engine/ExtendedParts.h"

namespace kestrune {

struct TSineCosineParts {
  TExtendedParts Sine;
  TExtendedParts Cosine;
};

// sin(±0) is ±0 and cos(±0) is 1. An infinity or a NaN gives the invalid operation's NaN (sign
// set, significand 0xC000000000000000, as the x87 unit's "real indefinite").
TExtendedParts SineParts(const TExtendedParts& x);
TExtendedParts CosineParts(const TExtendedParts& x);
// Both from one argument reduction.
TSineCosineParts SineCosineParts(const TExtendedParts& x);

namespace correct_sine {

enum class TFunction { Sine, Cosine };

// One pass at 64 · words bits (words is 2, 4, 8 or 16), for the tests: the value before
// rounding, with the bound on its error, and the pass's rounding where it can tell.
struct TPassResult {
  bool Negative = false;
  // The value is the sum of Mantissa[i] · 2^(Exponent − 64·i − 63), Mantissa[0] the most
  // significant word with its top bit set, and lies within 2^ErrorBits units of the last word's
  // lowest bit of the true value.
  std::vector<std::uint64_t> Mantissa;
  std::int32_t Exponent = 0;
  int ErrorBits = 0;
  std::optional<TExtendedParts> Rounded;
};

// Nothing for the arguments that need no pass (zero, tiny, infinite, NaN).
std::optional<TPassResult> Pass(TFunction function, const TExtendedParts& x, int words);

}  // namespace correct_sine

}  // namespace kestrune
