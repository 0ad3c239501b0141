#include "engine/SoftwareExtended.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kestrune {

namespace {

using software_extended::TWide;

using TKind = TExtendedParts::TKind;

constexpr std::uint64_t TopBit = std::uint64_t(1) << 63;
constexpr std::uint64_t QuietBit = std::uint64_t(1) << 62;
constexpr std::uint16_t SignBitMask = 0x8000;
constexpr std::uint16_t ExponentMask = 0x7FFF;
constexpr std::int32_t Bias = TSoftwareExtended::ExponentBias;

TSoftwareExtended Zero(bool negative) {
  return TSoftwareExtended::FromBits(negative ? SignBitMask : 0, 0);
}

TSoftwareExtended Infinity(bool negative) {
  return TSoftwareExtended::FromBits((negative ? SignBitMask : 0) | ExponentMask, TopBit);
}

// The "real indefinite" the x87 unit answers an invalid operation with.
TSoftwareExtended Indefinite() {
  return TSoftwareExtended::FromBits(SignBitMask | ExponentMask, TopBit | QuietBit);
}

TSoftwareExtended Quieted(TSoftwareExtended nan) {
  return TSoftwareExtended::FromBits(nan.SignExponentBits(), nan.SignificandBits() | QuietBit);
}

bool IsSignaling(TSoftwareExtended nan) { return !(nan.SignificandBits() & QuietBit); }

// The NaN an operation with a NaN operand gives: the NaN, quieted. Of two NaNs the x87 unit takes
// a quiet one over a signaling one, and otherwise the one with the larger significand; with equal
// significands, the positive one.
TSoftwareExtended PropagateNaN(TSoftwareExtended a, TSoftwareExtended b) {
  if (!IsNaN(b)) return Quieted(a);
  if (!IsNaN(a)) return Quieted(b);
  if (IsSignaling(a) != IsSignaling(b)) return Quieted(IsSignaling(a) ? b : a);
  if (a.SignificandBits() != b.SignificandBits())
    return Quieted(a.SignificandBits() > b.SignificandBits() ? a : b);
  return Quieted(SignBit(a) ? b : a);
}

int LeadingZeros(TWide value) {
  const auto high = std::uint64_t(value >> 64);
  return high ? std::countl_zero(high) : 64 + std::countl_zero(std::uint64_t(value));
}

// Shifts right, keeping whether any bit was lost as the lowest bit. With enough bits kept below
// the rounding position, this one "sticky" bit tells rounding all it needs of the lost ones.
TWide ShiftRightJamming(TWide value, std::int64_t distance) {
  if (distance <= 0) return value;
  if (distance >= 128) return value != 0;
  return (value >> distance) | ((value << (128 - distance)) != 0);
}

// A subnormal's significand shifted up until its top bit is set, the exponent lowered to match
// (below the smallest normal exponent, which only the arithmetic in here ever sees).
TExtendedParts Normalized(TExtendedParts parts) {
  const int shift = std::countl_zero(parts.Significand);
  parts.Significand <<= shift;
  parts.Exponent -= shift;
  return parts;
}

// The one rounding every operation ends with. The exact result is wide · 2^scale, plus something
// smaller than wide's last bit when `sticky`. It is rounded to a 64-bit significand, to nearest
// with ties to even. Below the normal range the significand keeps fewer bits, as the x87 unit
// denormalizes first and then rounds once; above the range the result is an infinity.
TSoftwareExtended Round(bool negative, std::int64_t scale, TWide wide, bool sticky) {
  if (wide == 0) return Zero(negative);
  const int shift = LeadingZeros(wide);
  wide <<= shift;
  // Now the significand is the top 64 bits of wide, and the value is
  // (wide >> 64) · 2^(exponent − 63), below it the rest.
  std::int64_t exponent = scale - shift + 127;
  if (exponent > LargestExtendedExponent) return Infinity(negative);
  if (exponent < SmallestExtendedExponent) {
    wide = ShiftRightJamming(wide, SmallestExtendedExponent - exponent);
    exponent = SmallestExtendedExponent;
  }
  std::uint64_t significand = std::uint64_t(wide >> 64);
  const std::uint64_t rest = std::uint64_t(wide);
  const bool aboveHalf = rest > TopBit || (rest == TopBit && sticky);
  const bool exactlyHalf = rest == TopBit && !sticky;
  if (aboveHalf || (exactlyHalf && (significand & 1))) {
    ++significand;
    if (significand == 0) {  // carried out of the top: the next power of two
      significand = TopBit;
      if (++exponent > LargestExtendedExponent) return Infinity(negative);
    }
  }
  if (significand == 0) return Zero(negative);
  // A subnormal's exponent field is 0; one that rounded up to the top bit is the smallest normal.
  const std::uint16_t biased = (significand & TopBit) ? std::uint16_t(exponent + Bias) : 0;
  return TSoftwareExtended::FromBits((negative ? SignBitMask : 0) | biased, significand);
}

// The integer part of |value| and the fraction below it, as `rest` over 2^drop.
struct TSplit {
  std::uint64_t whole = 0;
  std::uint64_t rest = 0;
  std::uint64_t half = 0;
};

// Splits a finite value with exponent below 63 at its binary point.
TSplit SplitAtPoint(const TExtendedParts& parts) {
  const std::int64_t drop = 63 - std::int64_t(parts.Exponent);
  if (drop > 64) return {0, 1, TopBit};  // below a half, and not zero
  if (drop == 64) return {0, parts.Significand, TopBit};
  return {parts.Significand >> drop, parts.Significand & ((std::uint64_t(1) << drop) - 1),
          std::uint64_t(1) << (drop - 1)};
}

std::int64_t WithSign(bool negative, std::uint64_t magnitude) {
  constexpr std::int64_t indefinite = std::numeric_limits<std::int64_t>::min();
  if (magnitude > TopBit || (magnitude == TopBit && !negative)) return indefinite;
  return negative ? std::int64_t(std::uint64_t(0) - magnitude) : std::int64_t(magnitude);
}

}  // namespace

TExtendedParts PartsOf(TSoftwareExtended value) {
  TExtendedParts parts;
  parts.Negative = SignBit(value);
  parts.Significand = value.significand_;
  const std::int32_t biased = value.signExponent_ & ExponentMask;
  if (biased == ExponentMask) {
    parts.Kind = value.significand_ == TopBit ? TKind::Infinite : TKind::NaN;
  } else if (biased == 0) {
    parts.Kind = value.significand_ == 0 ? TKind::Zero : TKind::Finite;
    parts.Exponent = SmallestExtendedExponent;
  } else {
    parts.Kind = TKind::Finite;
    parts.Exponent = biased - Bias;
  }
  if (parts.Kind != TKind::Finite) parts.Exponent = 0;
  return parts;
}

TSoftwareExtended TSoftwareExtended::FromParts(const TExtendedParts& parts) {
  switch (parts.Kind) {
    case TKind::Zero:
      return Zero(parts.Negative);
    case TKind::Infinite:
      return Infinity(parts.Negative);
    case TKind::NaN:
      return FromBits((parts.Negative ? SignBitMask : 0) | ExponentMask,
                      parts.Significand | TopBit | QuietBit);
    case TKind::Finite:
      break;
  }
  return Round(parts.Negative, std::int64_t(parts.Exponent) - 63, parts.Significand, false);
}

TSoftwareExtended TSoftwareExtended::FromDoubleAnyCase(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = bits >> 63;
  const auto biased = std::int32_t((bits >> 52) & 0x7FF);
  std::uint64_t significand = bits & ((std::uint64_t(1) << 52) - 1);
  if (biased == 0x7FF) {
    // Loading a signaling NaN quiets it.
    return significand == 0 ? Infinity(negative)
                            : FromBits((negative ? SignBitMask : 0) | ExponentMask,
                                       TopBit | QuietBit | (significand << 11));
  }
  if (biased == 0 && significand == 0) {
    return Zero(negative);
  }
  // value = significand · 2^scale; every double, subnormals included, is normal here.
  std::int32_t scale = -1074;
  if (biased != 0) {
    significand |= std::uint64_t(1) << 52;
    scale = biased - 1075;
  }
  const int shift = std::countl_zero(significand);
  return FromBits((negative ? SignBitMask : 0) | std::uint16_t(scale - shift + 63 + Bias),
                  significand << shift);
}

double TSoftwareExtended::ToDoubleAnyCase() const {
  const TExtendedParts parts = PartsOf(*this);
  std::uint64_t bits = parts.Negative ? std::uint64_t(1) << 63 : 0;
  constexpr std::uint64_t infiniteBits = std::uint64_t(0x7FF) << 52;
  switch (parts.Kind) {
    case TKind::Zero:
      break;
    case TKind::Infinite:
      bits |= infiniteBits;
      break;
    case TKind::NaN:  // quieted, the significand's top fraction bits kept
      bits |= infiniteBits | ((parts.Significand | QuietBit) << 1 >> 12);
      break;
    case TKind::Finite: {
      if (parts.Exponent > 1023) {
        bits |= infiniteBits;
        break;
      }
      // 53 bits are kept, fewer below the normal range, where a double's last bit is 2^-1074.
      const std::int64_t drop =
          11 + std::max<std::int64_t>(0, -1022 - std::int64_t(parts.Exponent));
      if (drop > 64) break;  // below half the smallest subnormal: zero
      const std::uint64_t kept = drop == 64 ? 0 : parts.Significand >> drop;
      const std::uint64_t rest =
          drop == 64 ? parts.Significand : parts.Significand & ((std::uint64_t(1) << drop) - 1);
      const std::uint64_t half = std::uint64_t(1) << (drop - 1);
      const std::uint64_t rounded = kept + (rest > half || (rest == half && (kept & 1)));
      // A normal double's exponent field plus the significand's top bit; a carry out of the
      // significand moves to the next exponent, and past the largest, to the infinity.
      bits |= parts.Exponent >= -1022 ? (std::uint64_t(parts.Exponent + 1022) << 52) + rounded
                                      : rounded;
      break;
    }
  }
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

#if KESTRUNE_X87_LONG_DOUBLE
// The x87 unit keeps the significand in the first 8 bytes and the sign and exponent in the next 2.
TSoftwareExtended::TSoftwareExtended(long double value) {
  std::memcpy(&significand_, &value, 8);
  std::memcpy(&signExponent_, reinterpret_cast<const char*>(&value) + 8, 2);
}

TSoftwareExtended::operator long double() const {
  long double value = 0;
  std::memcpy(&value, &significand_, 8);
  std::memcpy(reinterpret_cast<char*>(&value) + 8, &signExponent_, 2);
  return value;
}
#endif

std::int64_t TSoftwareExtended::TruncateToInt64() const {
  const TExtendedParts parts = PartsOf(*this);
  if (parts.Kind == TKind::Zero) return 0;
  if (parts.Kind != TKind::Finite || parts.Exponent >= 63)
    return std::numeric_limits<std::int64_t>::min();
  return WithSign(parts.Negative, SplitAtPoint(parts).whole);
}

std::int64_t TSoftwareExtended::RoundToEvenAnyCase(TSoftwareExtended value) {
  const TExtendedParts parts = PartsOf(value);
  if (parts.Kind == TKind::Zero) return 0;
  if (parts.Kind != TKind::Finite || parts.Exponent >= 63)
    return std::numeric_limits<std::int64_t>::min();
  const auto [whole, rest, half] = SplitAtPoint(parts);
  // Up when the fraction is above a half, or exactly a half and the integer below it odd.
  const bool up = rest > half || (rest == half && (whole & 1));
  return WithSign(parts.Negative, whole + up);
}

TSoftwareExtended TSoftwareExtended::SumAnyCase(TSoftwareExtended a, TSoftwareExtended b) {
  if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b);
  TExtendedParts x = PartsOf(a), y = PartsOf(b);
  if (x.Kind == TKind::Infinite)
    return y.Kind == TKind::Infinite && x.Negative != y.Negative ? Indefinite() : a;
  if (y.Kind == TKind::Infinite) return b;
  // The sum of two zeros is -0 only when both are; when rounding to nearest x − x is +0.
  if (x.Kind == TKind::Zero) return y.Kind == TKind::Zero ? Zero(x.Negative && y.Negative) : b;
  if (y.Kind == TKind::Zero) return a;

  if (y.Exponent > x.Exponent || (y.Exponent == x.Exponent && y.Significand > x.Significand))
    std::swap(x, y);
  // x is the larger in magnitude. Both are put 62 bits up in 128, and y is shifted to x's scale,
  // its lost bits kept as a sticky bit. Bits are lost only in a shift by more than 62; then a
  // difference cancels at most one leading bit, and the sticky bit stays far below the rounding
  // position. A shorter shift loses nothing and the sum is exact.
  const TWide wideX = TWide(x.Significand) << 62;
  const TWide wideY = ShiftRightJamming(TWide(y.Significand) << 62, x.Exponent - y.Exponent);
  const TWide sum = x.Negative == y.Negative ? wideX + wideY : wideX - wideY;
  if (sum == 0) return Zero(false);
  return Round(x.Negative, std::int64_t(x.Exponent) - 63 - 62, sum, false);
}

// A NaN subtracted comes back with its own sign.
TSoftwareExtended TSoftwareExtended::DifferenceAnyCase(TSoftwareExtended a, TSoftwareExtended b) {
  if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b);
  return SumAnyCase(a, -b);
}

TSoftwareExtended TSoftwareExtended::ProductAnyCase(TSoftwareExtended a, TSoftwareExtended b) {
  if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b);
  const TExtendedParts x = PartsOf(a), y = PartsOf(b);
  const bool negative = x.Negative != y.Negative;
  if (x.Kind == TKind::Infinite || y.Kind == TKind::Infinite)
    return x.Kind == TKind::Zero || y.Kind == TKind::Zero ? Indefinite() : Infinity(negative);
  if (x.Kind == TKind::Zero || y.Kind == TKind::Zero) return Zero(negative);
  // The product of two 64-bit significands is exact in 128 bits.
  return Round(negative, std::int64_t(x.Exponent) - 63 + y.Exponent - 63,
               TWide(x.Significand) * y.Significand, false);
}

TSoftwareExtended TSoftwareExtended::SumOfProductsAnyCase(double a1, double b1, double a2,
                                                          double b2, double a3, double b3) {
  return TSoftwareExtended(a1) * b1 + TSoftwareExtended(a2) * b2 + TSoftwareExtended(a3) * b3;
}

TSoftwareExtended TSoftwareExtended::ProductPlusAnyCase(double a, double b, double c) {
  return TSoftwareExtended(a) * b + c;
}

TSoftwareExtended TSoftwareExtended::MinusProductAnyCase(double c, double a, double b) {
  return TSoftwareExtended(c) - TSoftwareExtended(a) * b;
}

TSoftwareExtended operator/(TSoftwareExtended a, TSoftwareExtended b) {
  if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b);
  const TExtendedParts x = PartsOf(a), y = PartsOf(b);
  const bool negative = x.Negative != y.Negative;
  if (x.Kind == TKind::Infinite)
    return y.Kind == TKind::Infinite ? Indefinite() : Infinity(negative);
  if (y.Kind == TKind::Infinite) return Zero(negative);
  if (y.Kind == TKind::Zero) return x.Kind == TKind::Zero ? Indefinite() : Infinity(negative);
  if (x.Kind == TKind::Zero) return Zero(negative);

  // With both significands normalized, x·2^64 / y has 64 or 65 bits. Eight more quotient bits
  // from the remainder leave room to round, and what remains after them is the sticky bit.
  const TExtendedParts n = Normalized(x), d = Normalized(y);
  const TWide numerator = TWide(n.Significand) << 64;
  const TWide high = numerator / d.Significand;
  const TWide remainder = (numerator % d.Significand) << 8;
  const TWide quotient = (high << 8) | (remainder / d.Significand);
  return Round(negative, std::int64_t(n.Exponent) - d.Exponent - 72, quotient,
               remainder % d.Significand != 0);
}

namespace {

// The largest integer whose square is at most `radicand`, one bit at a time from the top.
std::uint64_t IntegerSquareRoot(TWide radicand) {
  std::uint64_t root = 0;
  for (int bit = 63; bit >= 0; --bit) {
    const std::uint64_t candidate = root | (std::uint64_t(1) << bit);
    if (TWide(candidate) * candidate <= radicand) root = candidate;
  }
  return root;
}

}  // namespace

TSoftwareExtended Sqrt(TSoftwareExtended value) {
  if (IsNaN(value)) return Quieted(value);
  const TExtendedParts parts = PartsOf(value);
  if (parts.Kind == TKind::Zero) return value;  // the root of -0 is -0
  if (parts.Negative) return Indefinite();
  if (parts.Kind == TKind::Infinite) return value;

  // value = significand · 2^(exponent − 63). Shifting the significand up by 63 or 64 makes the
  // power of two even and the radicand 127 or 128 bits long, so that its root has 64 bits.
  const TExtendedParts n = Normalized(parts);
  const int shift = (n.Exponent % 2 == 0) ? 63 : 64;
  const TWide radicand = TWide(n.Significand) << shift;
  const std::uint64_t root = IntegerSquareRoot(radicand);
  const TWide remainder = radicand - TWide(root) * root;
  // The exact root is never halfway between two integers (the radicand would be an odd number of
  // quarters), so two bits below the root say all: above a half exactly when the remainder
  // exceeds the root, and inexact when it is not zero.
  const unsigned below = remainder == 0 ? 0 : remainder > root ? 3 : 1;
  return Round(false, (std::int64_t(n.Exponent) - 63 - shift) / 2 - 2, (TWide(root) << 2) | below,
               false);
}

}  // namespace kestrune
