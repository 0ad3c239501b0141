#pragma once

// An extended real taken apart: sign, exponent and 64-bit significand. The portable arithmetic,
// the sine and cosine and the exact reading and writing of numbers work on these parts, so that
// none of them depends on which machine type holds an Extended.

#include <cstdint>

namespace kestrune {

struct TExtendedParts {
  enum class TKind : std::uint8_t { Zero, Finite, Infinite, NaN };

  TKind Kind = TKind::Zero;
  bool Negative = false;
  // A finite value is Significand · 2^(Exponent − 63). A normal value has the significand's top
  // bit set and -16382 <= Exponent <= 16383; a subnormal one has Exponent = -16382 and the top bit
  // clear, as in the x87 unit's 80-bit format.
  std::int32_t Exponent = 0;
  std::uint64_t Significand = 0;

  // The same value: the exponent and significand count only for a finite one, as zeros,
  // infinities and NaNs are held with whatever bits their producer left there.
  friend bool operator==(const TExtendedParts& a, const TExtendedParts& b) {
    if (a.Kind != b.Kind || a.Negative != b.Negative) return false;
    return a.Kind != TKind::Finite || (a.Exponent == b.Exponent && a.Significand == b.Significand);
  }
};

inline constexpr std::int32_t SmallestExtendedExponent = -16382;
inline constexpr std::int32_t LargestExtendedExponent = 16383;

}  // namespace kestrune
