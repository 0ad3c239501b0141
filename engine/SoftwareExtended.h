#pragma once

// The extended real worked out in integer arithmetic: the x87 unit's 80-bit format (sign, 15-bit
// exponent, 64-bit significand with its integer bit) and its results, bit for bit, on a machine
// without that unit. Each operation takes its operands apart, forms the exact result (or enough of
// it to round), and rounds once to nearest with ties to even, gradually underflowing into
// subnormals and overflowing to infinity. NaNs come out as the x87 unit makes them: an invalid
// operation gives its "real indefinite" (negative, significand 0xC000000000000000), and a NaN
// operand comes back quieted.
//
// The run's operands are nearly always finite and normal, and so are their results. For those,
// the conversions, the additions, the multiplications, the comparisons and the rounding to an
// integer are worked inline here, in a few 64- and 128-bit integer operations; everything else
// (zeros, subnormals, infinities, NaNs, a result that underflows or overflows, an addend shifted
// out past the significand) goes to the general code in SoftwareExtended.cpp, which gives the same
// bits for the common case too. With every operation out of line in the general code, the
// portable run of the initial entries took 6.8 times the x87 run; inline, 2.3 times; with the
// engine's chains of products and sums worked on values taken apart (SumOfProducts, ProductPlus,
// MinusProduct), the factors a polyline shares taken apart once (TFactor) and the cheaper pixel
// rounding, 1.98 times (PlotRunDefaults/500, docs/performance.md).

#include <bit>
#include <cfloat>
#include <compare>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "engine/ExtendedParts.h"

// Where long double is the x87 unit's own 80-bit type, a value passes to and from it unchanged.
#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && LDBL_MIN_EXP == -16381
#define KESTRUNE_X87_LONG_DOUBLE 1
#else
#define KESTRUNE_X87_LONG_DOUBLE 0
#endif

// Every operation needs a product of two significands, or a significand with the bits below it
// that rounding needs, in 128 bits. GCC and Clang have that integer, emscripten's Clang too.
#ifndef __SIZEOF_INT128__
#error "The portable Extended needs the compiler's unsigned __int128 (GCC, Clang, emscripten)"
#endif
// The inline conversions take a double's bits with __builtin_bit_cast, which both compilers have
// in constant expressions: emscripten's library has no std::bit_cast.

namespace kestrune {

namespace software_extended {
__extension__ typedef unsigned __int128 TWide;
__extension__ typedef __int128 TSignedWide;

// a · b from four products of 32-bit halves.
constexpr TWide ProductOfHalves(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t aLow = std::uint32_t(a), aHigh = a >> 32;
  const std::uint64_t bLow = std::uint32_t(b), bHigh = b >> 32;
  const std::uint64_t low = aLow * bLow, high = aHigh * bHigh;
  const std::uint64_t middleA = aHigh * bLow, middleB = aLow * bHigh;
  // Bits 32 and up of the low product and the two middle ones' low halves: below 3 · 2^32, so
  // their sum's high half is the carry into the product's high 64 bits.
  const std::uint64_t middle = (low >> 32) + std::uint32_t(middleA) + std::uint32_t(middleB);
  return (TWide(high + (middleA >> 32) + (middleB >> 32) + (middle >> 32)) << 64) |
         ((middle << 32) | std::uint32_t(low));
}
// A finite value taken apart: the significand (its top bit set, or 0 for a zero), the biased
// exponent and the sign (0 or 0x8000).
struct TFinite {
  std::uint64_t significand;
  std::int32_t biased;
  std::uint16_t sign;
};
}  // namespace software_extended

class TSoftwareExtended {
  using TWide = software_extended::TWide;
  using TFinite = software_extended::TFinite;

 public:
  TSoftwareExtended() = default;
  // Exact. A normal double's 52 fraction bits go under the integer bit, its exponent rebiased.
  constexpr TSoftwareExtended(double value) {
    const auto bits = __builtin_bit_cast(std::uint64_t, value);
    const auto sign = std::uint16_t((bits >> 48) & SignMask);
    const auto biased = std::int32_t((bits >> 52) & 0x7FF);
    if (std::uint32_t(biased - 1) < 0x7FE) {
      significand_ = TopBit | (bits << 11);
      signExponent_ = std::uint16_t(sign | (biased - 1023 + ExponentBias));
    } else if ((bits << 1) == 0) {
      significand_ = 0;
      signExponent_ = sign;
    } else {
      *this = FromDoubleAnyCase(value);
    }
  }
  // Exact: every 64-bit integer fits the significand.
  template <std::integral T>
  constexpr TSoftwareExtended(T value) : TSoftwareExtended(FromInteger(value)) {}

  // The nearest double, ties to even; beyond its range an infinity, below it a subnormal or zero.
  constexpr explicit operator double() const {
    const std::int32_t exponent = BiasedExponent() - ExponentBias;
    if (std::uint32_t(exponent + 1022) < 2046 && (significand_ & TopBit)) {
      // 53 of the 64 bits are kept. Adding just under half of what is dropped, and the kept last
      // bit, carries into the kept bits exactly when the value rounds up (ties to even).
      const std::uint64_t kept = significand_ >> 11;
      const std::uint64_t rounded = kept + (((significand_ & 0x7FF) + 0x3FF + (kept & 1)) >> 11);
      // The kept integer bit adds one to the exponent field, exponent + 1022; a carry out of the
      // significand moves to the next exponent, and past the largest, to the infinity.
      return __builtin_bit_cast(double, (std::uint64_t(signExponent_ & SignMask) << 48) +
                                            (std::uint64_t(exponent + 1022) << 52) + rounded);
    }
    return ToDoubleAnyCase();
  }
  // Toward zero, as a C conversion; a value that does not fit gives the smallest integer, as the
  // x87 unit's "integer indefinite".
  template <std::integral T>
  explicit operator T() const {
    return static_cast<T>(TruncateToInt64());
  }

#if KESTRUNE_X87_LONG_DOUBLE
  TSoftwareExtended(long double value);
  explicit operator long double() const;
#else
  // Another machine's long double would come in through a rounding to double.
  TSoftwareExtended(long double value) = delete;
#endif

  // A normal value given as Significand · 2^(exponent − 63), for constants.
  static consteval TSoftwareExtended ExactNormal(bool negative, std::int32_t exponent,
                                                 std::uint64_t significand) {
    return FromBits(std::uint16_t((negative ? 0x8000 : 0) | (exponent + ExponentBias)),
                    significand);
  }

  // The 80-bit encoding: sign and biased exponent, and the significand with its integer bit.
  static constexpr TSoftwareExtended FromBits(std::uint16_t signExponent,
                                              std::uint64_t significand) {
    TSoftwareExtended value;
    value.signExponent_ = signExponent;
    value.significand_ = significand;
    return value;
  }
  constexpr std::uint16_t SignExponentBits() const { return signExponent_; }
  constexpr std::uint64_t SignificandBits() const { return significand_; }

  friend constexpr TSoftwareExtended operator+(TSoftwareExtended a, TSoftwareExtended b) {
    TSoftwareExtended sum;
    if (a.IsNormal() && b.IsNormal() && SumOfNormals(a, b, sum)) return sum;
    if (b.IsZeroTimesNormal(a)) return a;
    return SumAnyCase(a, b);
  }
  friend constexpr TSoftwareExtended operator-(TSoftwareExtended a, TSoftwareExtended b) {
    TSoftwareExtended difference;
    if (a.IsNormal() && b.IsNormal() && SumOfNormals(a, -b, difference)) return difference;
    if (b.IsZeroTimesNormal(a)) return a;
    return DifferenceAnyCase(a, b);
  }
  // Two normal significands have a product of 127 or 128 bits, exact in 128.
  friend constexpr TSoftwareExtended operator*(TSoftwareExtended a, TSoftwareExtended b) {
    TSoftwareExtended product;
    if (a.IsNormal() && b.IsNormal()) {
      const TWide exact = WideProduct(a.significand_, b.significand_);
      const auto top = std::int32_t(exact >> 127);
      const std::int32_t biased = a.BiasedExponent() + b.BiasedExponent() - ExponentBias + top;
      // Shifted up by one where the top bit is clear, as exact + exact: as a conditional, the
      // compiler branches, and the branch goes either way (PlotRunBench 600 -> 563 us).
      if (RoundNormal((a.signExponent_ ^ b.signExponent_) & SignMask, biased,
                      ShiftedUpUnlessTop(exact, top), product))
        return product;
    } else if (a.IsZeroTimesNormal(b) || b.IsZeroTimesNormal(a)) {
      return FromBits((a.signExponent_ ^ b.signExponent_) & SignMask, 0);
    }
    return ProductAnyCase(a, b);
  }
  // A value times a double, as times the double converted: the double's fields are taken from its
  // bits, where the inline conversion and the test that its result is normal took more.
  template <std::same_as<double> D>
  friend constexpr TSoftwareExtended operator*(TSoftwareExtended a, D b) {
    const auto bits = __builtin_bit_cast(std::uint64_t, b);
    const auto biasedB = std::int32_t((bits >> 52) & 0x7FF);
    TSoftwareExtended product;
    if (a.IsNormal() && std::uint32_t(biasedB - 1) < 0x7FE) {
      const TWide exact = WideProduct(a.significand_, TopBit | (bits << 11));
      const auto top = std::int32_t(exact >> 127);
      const std::int32_t biased = a.BiasedExponent() + biasedB - 1023 + top;
      if (RoundNormal((a.signExponent_ ^ std::uint16_t(bits >> 48)) & SignMask, biased,
                      ShiftedUpUnlessTop(exact, top), product))
        return product;
    }
    return a * TSoftwareExtended(b);
  }
  // a1 b1 + a2 b2 + a3 b3, a b + c and c − a b of stored doubles, formed left to right, each
  // product and each sum rounded once, as the x87 unit forms them from values loaded from doubles.
  // Where every factor is a normal double or a zero, no product or sum of the chain can leave the
  // normal range (the products lie within 2^±2048, a sum that does not cancel to zero keeps a bit
  // at 2^-2148 or above), so the chain is worked on the values taken apart, without testing them
  // again between its steps. Any other factor goes through the operators.
  [[gnu::always_inline]] static constexpr TSoftwareExtended SumOfProducts(double a1, double b1,
                                                                          double a2, double b2,
                                                                          double a3, double b3) {
    TFinite x1, y1, x2, y2, x3, y3;
    if (NormalOrZeroOf(a1, x1) && NormalOrZeroOf(b1, y1) && NormalOrZeroOf(a2, x2) &&
        NormalOrZeroOf(b2, y2)) {
      const TFinite sum = SumInRange(ProductInRange(x1, y1), ProductInRange(x2, y2));
      if (NormalOrZeroOf(a3, x3) && NormalOrZeroOf(b3, y3))
        return Packed(SumInRange(sum, ProductInRange(x3, y3)));
    }
    return SumOfProductsAnyCase(a1, b1, a2, b2, a3, b3);
  }
  [[gnu::always_inline]] static constexpr TSoftwareExtended ProductPlus(double a, double b,
                                                                        double c) {
    TFinite x, y, z;
    if (NormalOrZeroOf(a, x) && NormalOrZeroOf(b, y) && NormalOrZeroOf(c, z))
      return Packed(SumInRange(ProductInRange(x, y), z));
    return ProductPlusAnyCase(a, b, c);
  }
  [[gnu::always_inline]] static constexpr TSoftwareExtended MinusProduct(double c, double a,
                                                                         double b) {
    TFinite x, y, z;
    if (NormalOrZeroOf(a, x) && NormalOrZeroOf(b, y) && NormalOrZeroOf(c, z)) {
      TFinite product = ProductInRange(x, y);
      product.sign ^= SignMask;
      return Packed(SumInRange(z, product));
    }
    return MinusProductAnyCase(c, a, b);
  }

  // A stored double that many chains take as a factor (the projection's and the window
  // mapping's), taken apart once: the chains below test only its flag.
  class TFactor {
   public:
    constexpr explicit TFactor(double value)
        : value_(value), inRange_(NormalOrZeroOf(value, parts_)) {}
    constexpr double Value() const { return value_; }

   private:
    friend class TSoftwareExtended;
    double value_;
    software_extended::TFinite parts_{};
    bool inRange_;
  };
  [[gnu::always_inline]] static constexpr TSoftwareExtended SumOfProducts(
      const TFactor& a1, double b1, const TFactor& a2, double b2, const TFactor& a3, double b3) {
    TFinite y1, y2, y3;
    if (a1.inRange_ && a2.inRange_ && a3.inRange_ && NormalOrZeroOf(b1, y1) &&
        NormalOrZeroOf(b2, y2) && NormalOrZeroOf(b3, y3))
      return Packed(
          SumInRange(SumInRange(ProductInRange(a1.parts_, y1), ProductInRange(a2.parts_, y2)),
                     ProductInRange(a3.parts_, y3)));
    return SumOfProductsAnyCase(a1.value_, b1, a2.value_, b2, a3.value_, b3);
  }
  [[gnu::always_inline]] static constexpr TSoftwareExtended ProductPlus(const TFactor& a, double b,
                                                                        const TFactor& c) {
    TFinite y;
    if (a.inRange_ && c.inRange_ && NormalOrZeroOf(b, y))
      return Packed(SumInRange(ProductInRange(a.parts_, y), c.parts_));
    return ProductPlusAnyCase(a.value_, b, c.value_);
  }
  [[gnu::always_inline]] static constexpr TSoftwareExtended MinusProduct(const TFactor& c,
                                                                         const TFactor& a,
                                                                         double b) {
    TFinite y;
    if (a.inRange_ && c.inRange_ && NormalOrZeroOf(b, y)) {
      TFinite product = ProductInRange(a.parts_, y);
      product.sign ^= SignMask;
      return Packed(SumInRange(c.parts_, product));
    }
    return MinusProductAnyCase(c.value_, a.value_, b);
  }

  friend TSoftwareExtended operator/(TSoftwareExtended a, TSoftwareExtended b);
  // Only the sign changes, of a NaN too.
  friend constexpr TSoftwareExtended operator-(TSoftwareExtended a) {
    a.signExponent_ ^= 0x8000;
    return a;
  }
  friend constexpr TSoftwareExtended operator+(TSoftwareExtended a) { return a; }
  TSoftwareExtended& operator+=(TSoftwareExtended b) { return *this = *this + b; }
  TSoftwareExtended& operator-=(TSoftwareExtended b) { return *this = *this - b; }
  TSoftwareExtended& operator*=(TSoftwareExtended b) { return *this = *this * b; }
  TSoftwareExtended& operator/=(TSoftwareExtended b) { return *this = *this / b; }

  // IEEE comparisons: a NaN is unordered with everything, itself included, and -0 == +0.
  friend constexpr bool operator==(TSoftwareExtended a, TSoftwareExtended b) {
    return Compare(a, b) == std::partial_ordering::equivalent;
  }
  friend constexpr bool operator<(TSoftwareExtended a, TSoftwareExtended b) {
    return Compare(a, b) == std::partial_ordering::less;
  }
  friend constexpr bool operator>(TSoftwareExtended a, TSoftwareExtended b) { return b < a; }
  friend constexpr bool operator<=(TSoftwareExtended a, TSoftwareExtended b) {
    const std::partial_ordering order = Compare(a, b);
    return order == std::partial_ordering::less || order == std::partial_ordering::equivalent;
  }
  friend constexpr bool operator>=(TSoftwareExtended a, TSoftwareExtended b) { return b <= a; }

  friend TSoftwareExtended Sqrt(TSoftwareExtended value);
  friend constexpr bool IsNaN(TSoftwareExtended value) {
    return (value.signExponent_ & 0x7FFF) == 0x7FFF && value.significand_ != InfiniteSignificand;
  }
  friend constexpr bool IsInfinite(TSoftwareExtended value) {
    return (value.signExponent_ & 0x7FFF) == 0x7FFF && value.significand_ == InfiniteSignificand;
  }
  friend constexpr bool SignBit(TSoftwareExtended value) { return value.signExponent_ & 0x8000; }
  // The nearest integer, ties to even, for a value whose integer fits in 63 bits; otherwise the
  // smallest integer, as the x87 unit's integer store gives.
  friend constexpr std::int64_t RoundToEvenInteger(TSoftwareExtended value) {
    // A normal value in [1, 2^62) drops 2 to 63 bits below its binary point. Adding just under
    // half of them, and the integer's last bit, carries into the integer exactly when it rounds up.
    const std::int32_t drop = 63 - (value.BiasedExponent() - ExponentBias);
    if (std::uint32_t(drop - 2) < 62 && (value.significand_ & TopBit)) {
      const std::uint64_t whole = value.significand_ >> drop;
      const std::uint64_t rest = value.significand_ & ((std::uint64_t(1) << drop) - 1);
      const std::uint64_t half = std::uint64_t(1) << (drop - 1);
      const auto magnitude = std::int64_t(whole + ((rest + (half - 1) + (whole & 1)) >> drop));
      return SignBit(value) ? -magnitude : magnitude;
    }
    return RoundToEvenAnyCase(value);
  }

  // The nearest integer, ties to even, of a normal value of magnitude in [1, 2^31) whose integer
  // fits in 32 bits, tested on the exponent alone; false for any other.
  friend constexpr bool RoundsToInt32(TSoftwareExtended value, std::int32_t& rounded) {
    const std::int32_t exponent = value.BiasedExponent() - ExponentBias;
    if (std::uint32_t(exponent) >= 31 || !(value.significand_ & TopBit)) return false;
    // 33 to 63 bits below the binary point, left-aligned in `rest`: the integer rounds up when
    // they are above a half, or a half and the integer odd.
    const int drop = 63 - exponent;
    const std::uint64_t whole = value.significand_ >> drop;
    const std::uint64_t rest = value.significand_ << (64 - drop);
    const std::uint64_t magnitude = whole + (rest > TopBit - (whole & 1));
    // Only 2^31 itself can come out of a value below it, and only -2^31 of it fits.
    if (magnitude > std::uint64_t(0x7FFFFFFF) + SignBit(value)) return false;
    rounded = std::int32_t(SignBit(value) ? std::uint32_t(0) - std::uint32_t(magnitude)
                                          : std::uint32_t(magnitude));
    return true;
  }

  friend TExtendedParts PartsOf(TSoftwareExtended value);
  // The value the parts stand for, rounded to nearest if they hold more than fits (a significand
  // that is not normalized, an exponent beyond the range). A NaN keeps its significand, quieted.
  static TSoftwareExtended FromParts(const TExtendedParts& parts);

  static constexpr std::int32_t ExponentBias = 16383;
  static constexpr std::uint64_t InfiniteSignificand = std::uint64_t(1) << 63;

 private:
  static constexpr std::uint64_t TopBit = std::uint64_t(1) << 63;
  static constexpr std::uint16_t SignMask = 0x8000;

  constexpr std::int32_t BiasedExponent() const { return signExponent_ & 0x7FFF; }
  // Finite, not zero, not subnormal, and with the integer bit the x87 unit's own results have.
  constexpr bool IsNormal() const {
    return std::uint32_t(BiasedExponent() - 1) < 0x7FFE && (significand_ & TopBit);
  }

  // This is a zero and `other` normal: their product is a zero, their sum `other`. At most
  // angles one of the projection's coefficients is 0 (5,100 products and sums of the initial
  // run, 5 % of its instructions when they went to the general code).
  constexpr bool IsZeroTimesNormal(TSoftwareExtended other) const {
    return BiasedExponent() == 0 && significand_ == 0 && other.IsNormal();
  }

  // The inline operations' one rounding, to nearest with ties to even. The exact result is `wide`
  // · 2^(biased − ExponentBias − 127), wide's top bit set: its top 64 bits are the significand,
  // the rest is rounded away. False where the result is not normal (it underflows, where the x87
  // unit denormalizes before it rounds, or it overflows); the general code then works it out.
  static constexpr bool RoundNormal(std::uint16_t sign, std::int32_t biased, TWide wide,
                                    TSoftwareExtended& result) {
    const TFinite rounded = Rounded(sign, biased, wide);
    if (std::uint32_t(rounded.biased - 1) >= 0x7FFE) return false;
    result = Packed(rounded);
    return true;
  }
  // The rounding itself, for a result known to be normal.
  static constexpr TFinite Rounded(std::uint16_t sign, std::int32_t biased, TWide wide) {
    // Adding just under a half of the last place, and the last bit, carries into the significand
    // exactly when the rest is above a half, or a half and the significand odd.
    wide += (TopBit - 1) + (std::uint64_t(wide >> 64) & 1);
    auto significand = std::uint64_t(wide >> 64);
    if (significand == 0) {  // carried out of the top: the next power of two
      significand = TopBit;
      ++biased;
    }
    return {significand, biased, sign};
  }

  static constexpr TSoftwareExtended Packed(TFinite value) {
    return FromBits(std::uint16_t(value.sign | value.biased), value.significand);
  }
  constexpr TFinite Finite() const {
    return {significand_, BiasedExponent(), std::uint16_t(signExponent_ & SignMask)};
  }

  // A normal double or a zero, exactly; false for any other.
  static constexpr bool NormalOrZeroOf(double value, TFinite& parts) {
    const auto bits = __builtin_bit_cast(std::uint64_t, value);
    const auto field = std::int32_t((bits >> 52) & 0x7FF);
    parts.sign = std::uint16_t((bits >> 48) & SignMask);
    if (std::uint32_t(field - 1) < 0x7FE) {
      parts.significand = TopBit | (bits << 11);
      parts.biased = field - 1023 + ExponentBias;
      return true;
    }
    parts.significand = 0;
    parts.biased = 0;
    return (bits << 1) == 0;
  }
  // The steps of the chains above, for operands and results well inside the normal range.
  static constexpr TFinite ProductInRange(TFinite a, TFinite b) {
    const std::uint16_t sign = a.sign ^ b.sign;
    if (a.significand == 0 || b.significand == 0) return {0, 0, sign};
    const TWide exact = WideProduct(a.significand, b.significand);
    const auto top = std::int32_t(exact >> 127);
    return Rounded(sign, a.biased + b.biased - ExponentBias + top, ShiftedUpUnlessTop(exact, top));
  }
  // A zero added leaves the other value; two zeros give -0 only when both are.
  static constexpr TFinite SumInRange(TFinite a, TFinite b) {
    if (a.significand == 0)
      return b.significand == 0 ? TFinite{0, 0, std::uint16_t(a.sign & b.sign)} : b;
    if (b.significand == 0) return a;
    TFinite sum;
    if (SumOfNormalParts(a, b, sum)) return sum;
    return SumAnyCase(Packed(a), Packed(b)).Finite();
  }

  // The sum of two normal values, when the smaller one's significand, shifted to the larger one's
  // scale, loses no bits: both are put 63 bits up in 128, the sum is exact, then rounded once.
  // False for a farther shift (the general code keeps the lost bits as a sticky bit), a
  // difference that cancels more than 63 bits (an exact zero among them, +0 as x − x is when
  // rounding to nearest) and a result that is not normal.
  static constexpr bool SumOfNormals(TSoftwareExtended a, TSoftwareExtended b,
                                     TSoftwareExtended& sum) {
    TFinite exact;
    if (!SumOfNormalParts(a.Finite(), b.Finite(), exact) ||
        std::uint32_t(exact.biased - 1) >= 0x7FFE)
      return false;
    sum = Packed(exact);
    return true;
  }
  static constexpr bool SumOfNormalParts(TFinite a, TFinite b, TFinite& sum) {
    // The larger one's fields are chosen one by one, as plain integers: a whole value chosen
    // went through memory and a branch (PlotRunBench 563 -> 540 us).
    const bool bLarger = MagnitudeBits(b) > MagnitudeBits(a);
    const std::uint64_t large = bLarger ? b.significand : a.significand;
    const std::uint64_t small = bLarger ? a.significand : b.significand;
    const std::int32_t biased = bLarger ? b.biased : a.biased;
    const std::uint16_t sign = bLarger ? b.sign : a.sign;
    const std::int32_t distance = biased - (bLarger ? a.biased : b.biased);
    if (distance > 63) return false;
    const TWide x = TWide(large) << 63;
    // The larger one's exponent is at least the smaller one's: 0 <= distance <= 63.
    const TWide y = ShiftedLeft(small, 63 - distance);
    if (!(a.sign ^ b.sign)) {
      // A sum of like signs has its top bit at 127 or 126, brought to 127 as a product's is, in
      // place of counting leading zeros (PlotRunDefaults/500 416 -> 407 us).
      const TWide exact = x + y;
      const auto top = std::int32_t(exact >> 127);
      sum = Rounded(sign, biased + top, ShiftedUpUnlessTop(exact, top));
      return true;
    }
    const TWide exact = x - y;
    // A difference whose top 64 bits cancel out (or an exact zero) goes to the general code; any
    // other is normalized by a shift of under 64.
    const auto high = std::uint64_t(exact >> 64);
    if (high == 0) return false;
    const int shift = std::countl_zero(high);
    sum = Rounded(sign, biased + 1 - shift, ShiftedLeft(exact, shift));
    return true;
  }

  // In WebAssembly, which has no high half of a 64-bit product, Clang calls library routines for
  // a 128-bit product and a variable 128-bit shift (__multi3, __ashlti3); both are written here
  // in 64-bit operations instead: the initial run in node took 1.73 ms instead of 1.85 ms
  // (bench/wasm-run, medians).
  static constexpr TWide WideProduct(std::uint64_t a, std::uint64_t b) {
#if defined(__wasm__)
    return software_extended::ProductOfHalves(a, b);
#else
    return TWide(a) * b;
#endif
  }
  // value · 2^distance, 0 <= distance < 64, without the bits shifted out of the top. Shifting by
  // 1 and then by 63 − distance brings the bits that cross, also for 0.
  static constexpr TWide ShiftedLeft(TWide value, int distance) {
    const auto high = std::uint64_t(value >> 64), low = std::uint64_t(value);
    return (TWide((high << distance) | (low >> 1 >> (63 - distance))) << 64) | (low << distance);
  }
  // A product of two significands, its top bit at 127 (top 1) or 126 (top 0), with the top bit
  // brought to 127 as exact + exact. The mask taken in 64 bits, where a 128-bit mask took two
  // more instructions a product (PlotRunDefaults/500 424 -> 416 us in the portable build).
  static constexpr TWide ShiftedUpUnlessTop(TWide exact, std::int32_t top) {
    const std::uint64_t mask = std::uint64_t(top) - 1;
    return exact +
           ((TWide(std::uint64_t(exact >> 64) & mask) << 64) | (std::uint64_t(exact) & mask));
  }
  // The exponent field and the significand, which order finite values by magnitude.
  static constexpr TWide MagnitudeBits(TSoftwareExtended value) {
    return MagnitudeBits(value.Finite());
  }
  static constexpr TWide MagnitudeBits(TFinite value) {
    return (TWide(std::uint32_t(value.biased)) << 64) | value.significand;
  }

  // The general code, for every operand and result.
  static TSoftwareExtended FromDoubleAnyCase(double value);
  double ToDoubleAnyCase() const;
  static TSoftwareExtended SumAnyCase(TSoftwareExtended a, TSoftwareExtended b);
  static TSoftwareExtended DifferenceAnyCase(TSoftwareExtended a, TSoftwareExtended b);
  static TSoftwareExtended ProductAnyCase(TSoftwareExtended a, TSoftwareExtended b);
  static std::int64_t RoundToEvenAnyCase(TSoftwareExtended value);
  // The chains through the operators, out of line so that the inline chains stay short.
  static TSoftwareExtended SumOfProductsAnyCase(double a1, double b1, double a2, double b2,
                                                double a3, double b3);
  static TSoftwareExtended ProductPlusAnyCase(double a, double b, double c);
  static TSoftwareExtended MinusProductAnyCase(double c, double a, double b);

  template <std::integral T>
  static constexpr TSoftwareExtended FromInteger(T value) {
    bool negative = false;
    std::uint64_t magnitude = std::uint64_t(value);
    if constexpr (std::is_signed_v<T>) {
      negative = value < 0;
      if (negative) magnitude = std::uint64_t(0) - magnitude;
    }
    if (magnitude == 0) return FromBits(0, 0);
    const int shift = std::countl_zero(magnitude);
    return FromBits(std::uint16_t((negative ? 0x8000 : 0) | (ExponentBias + 63 - shift)),
                    magnitude << shift);
  }
  // Values that are not NaNs order as their exponent fields and significands, negated for a
  // negative value, as signed 128-bit integers; -0 and +0 are both 0.
  static constexpr std::partial_ordering Compare(TSoftwareExtended a, TSoftwareExtended b) {
    if (IsNaN(a) || IsNaN(b)) return std::partial_ordering::unordered;
    const auto key = [](TSoftwareExtended value) {
      const auto magnitude = software_extended::TSignedWide(MagnitudeBits(value));
      return SignBit(value) ? -magnitude : magnitude;
    };
    return key(a) <=> key(b);
  }
  std::int64_t TruncateToInt64() const;

  // As the x87 unit keeps an 80-bit value in memory.
  std::uint64_t significand_;
  std::uint16_t signExponent_;
};

}  // namespace kestrune

template <>
class std::numeric_limits<kestrune::TSoftwareExtended> {
  using T = kestrune::TSoftwareExtended;

 public:
  static constexpr bool is_specialized = true;
  static constexpr T min() noexcept { return T::FromBits(1, std::uint64_t(1) << 63); }
  static constexpr T max() noexcept { return T::FromBits(0x7FFE, ~std::uint64_t(0)); }
  static constexpr T lowest() noexcept { return T::FromBits(0xFFFE, ~std::uint64_t(0)); }
  static constexpr int digits = 64;
  static constexpr int digits10 = 18;
  static constexpr int max_digits10 = 21;
  static constexpr bool is_signed = true;
  static constexpr bool is_integer = false;
  static constexpr bool is_exact = false;
  static constexpr int radix = 2;
  static constexpr T epsilon() noexcept { return T::FromBits(0x3FFF - 63, std::uint64_t(1) << 63); }
  static constexpr T round_error() noexcept { return T::FromBits(0x3FFE, std::uint64_t(1) << 63); }
  static constexpr int min_exponent = -16381;
  static constexpr int min_exponent10 = -4931;
  static constexpr int max_exponent = 16384;
  static constexpr int max_exponent10 = 4932;
  static constexpr bool has_infinity = true;
  static constexpr bool has_quiet_NaN = true;
  static constexpr bool has_signaling_NaN = true;
  static constexpr std::float_denorm_style has_denorm = std::denorm_present;
  static constexpr bool has_denorm_loss = false;
  static constexpr T infinity() noexcept { return T::FromBits(0x7FFF, std::uint64_t(1) << 63); }
  static constexpr T quiet_NaN() noexcept { return T::FromBits(0x7FFF, std::uint64_t(3) << 62); }
  static constexpr T signaling_NaN() noexcept {
    return T::FromBits(0x7FFF, std::uint64_t(5) << 61);
  }
  static constexpr T denorm_min() noexcept { return T::FromBits(0, 1); }
  static constexpr bool is_iec559 = true;
  static constexpr bool is_bounded = true;
  static constexpr bool is_modulo = false;
  static constexpr bool traps = false;
  static constexpr bool tinyness_before = true;
  static constexpr std::float_round_style round_style = std::round_to_nearest;
};
