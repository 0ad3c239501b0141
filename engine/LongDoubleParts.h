#pragma once

// The x87 unit's 80-bit long double taken apart and put together again, for the machines whose
// long double it is: the 64-bit significand with its explicit top bit in the first 8 bytes, then
// the sign and a 15-bit exponent biased by 16383.

#include <cfloat>
#include <cstdint>
#include <cstring>

#include "engine/ExtendedParts.h"

#if LDBL_MANT_DIG == 64

namespace kestrune {

// An encoding the x87 unit rejects as an operand (an unnormal, a pseudo-infinity or pseudo-NaN:
// exponent bits that are not all 0 with the significand's top bit clear) is a NaN.
inline TExtendedParts PartsOfLongDouble(long double value) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &value, sizeof value);
  TExtendedParts parts;
  std::memcpy(&parts.Significand, bytes, 8);
  const unsigned top = bytes[8] | unsigned(bytes[9]) << 8;
  parts.Negative = top >> 15;
  const int biased = int(top & 0x7FFF);
  const bool integerBit = parts.Significand >> 63;
  using TKind = TExtendedParts::TKind;
  if (biased == 0x7FFF) {
    parts.Kind = integerBit && parts.Significand << 1 == 0 ? TKind::Infinite : TKind::NaN;
  } else if (biased == 0) {
    parts.Kind = parts.Significand == 0 ? TKind::Zero : TKind::Finite;
    parts.Exponent = SmallestExtendedExponent;
  } else {
    parts.Kind = integerBit ? TKind::Finite : TKind::NaN;
    parts.Exponent = biased - 16383;
  }
  if (parts.Kind == TKind::Zero || parts.Kind == TKind::Infinite) parts.Exponent = 0;
  return parts;
}

inline long double LongDoubleOfParts(const TExtendedParts& parts) {
  using TKind = TExtendedParts::TKind;
  std::uint64_t significand = parts.Significand;
  unsigned biased = 0;
  switch (parts.Kind) {
    case TKind::Zero:
      significand = 0;
      break;
    case TKind::Finite:
      // A subnormal keeps the smallest exponent with the top bit clear; its field is 0.
      biased = significand >> 63 ? unsigned(parts.Exponent + 16383) : 0;
      break;
    case TKind::Infinite:
      biased = 0x7FFF;
      significand = std::uint64_t(1) << 63;
      break;
    case TKind::NaN:
      biased = 0x7FFF;
      significand |= std::uint64_t(3) << 62;
      break;
  }
  const unsigned top = biased | (parts.Negative ? 0x8000u : 0u);
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &significand, 8);
  bytes[8] = static_cast<unsigned char>(top & 0xFF);
  bytes[9] = static_cast<unsigned char>(top >> 8);
  long double value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace kestrune

#endif
