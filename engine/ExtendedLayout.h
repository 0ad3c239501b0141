#pragma once

// The machine's Extended (the x87 unit's 80-bit long double on x86-64) taken apart into its
// sign, exponent and significand, and put together again. The exact reading and writing of
// numbers works on the parts; these two functions are the only place that knows the bytes.
//
// The 80-bit layout: 64 bits of significand with its leading bit explicit, then 15 bits of biased
// exponent and the sign bit. An exponent field of 0 holds subnormals (exponent −16382), one of
// 0x7fff infinities and NaNs.

#include <cstdint>
#include <cstring>

#include "engine/Extended.h"
#include "engine/ExtendedParts.h"

namespace kestrune {

inline TExtendedParts PartsOf(Extended value) {
  unsigned char bytes[sizeof(Extended)];
  std::memcpy(bytes, &value, sizeof value);
  std::uint64_t significand;
  std::uint16_t signAndExponent;
  std::memcpy(&significand, bytes, sizeof significand);
  std::memcpy(&signAndExponent, bytes + 8, sizeof signAndExponent);

  TExtendedParts parts;
  parts.Negative = (signAndExponent & 0x8000) != 0;
  const int field = signAndExponent & 0x7fff;
  const bool leadingBit = (significand >> 63) != 0;
  if (field == 0x7fff) {
    const bool infinite = (significand << 1) == 0;
    parts.Kind = infinite ? TExtendedParts::TKind::Infinite : TExtendedParts::TKind::NaN;
  } else if (field == 0 && significand == 0) {
    parts.Kind = TExtendedParts::TKind::Zero;
  } else if (field != 0 && !leadingBit) {
    // An unnormal: the x87 unit refuses it as an operand.
    parts.Kind = TExtendedParts::TKind::NaN;
  } else {
    parts.Kind = TExtendedParts::TKind::Finite;
    parts.Exponent = field == 0 ? SmallestExtendedExponent : field - 16383;
    parts.Significand = significand;
  }
  return parts;
}

inline Extended ExtendedOf(const TExtendedParts& parts) {
  std::uint64_t significand = 0;
  int field = 0;
  switch (parts.Kind) {
    case TExtendedParts::TKind::Zero:
      break;
    case TExtendedParts::TKind::Finite:
      significand = parts.Significand;
      field = (significand >> 63) != 0 ? parts.Exponent + 16383 : 0;
      break;
    case TExtendedParts::TKind::Infinite:
      significand = std::uint64_t{1} << 63;
      field = 0x7fff;
      break;
    case TExtendedParts::TKind::NaN:
      significand = std::uint64_t{3} << 62;
      field = 0x7fff;
      break;
  }
  const std::uint16_t signAndExponent =
      static_cast<std::uint16_t>(field | (parts.Negative ? 0x8000 : 0));
  unsigned char bytes[sizeof(Extended)] = {};
  std::memcpy(bytes, &significand, sizeof significand);
  std::memcpy(bytes + 8, &signAndExponent, sizeof signAndExponent);
  Extended value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace kestrune
