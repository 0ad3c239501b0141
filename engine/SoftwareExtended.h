#pragma once

// The extended real worked out in integer arithmetic: the x87 unit's 80-bit format (sign, 15-bit
// exponent, 64-bit significand with its integer bit) and its results, bit for bit, on a machine
// without that unit. Each operation takes its operands apart, forms the exact result (or enough of
// it to round), and rounds once to nearest with ties to even, gradually underflowing into
// subnormals and overflowing to infinity. NaNs come out as the x87 unit makes them: an invalid
// operation gives its "real indefinite" (negative, significand 0xC000000000000000), and a NaN
// operand comes back quieted.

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

namespace kestrune {

class TSoftwareExtended {
 public:
  TSoftwareExtended() = default;
  TSoftwareExtended(double value);  // exact
  // Exact: every 64-bit integer fits the significand.
  template <std::integral T>
  constexpr TSoftwareExtended(T value) : TSoftwareExtended(FromInteger(value)) {}

  // The nearest double, ties to even; beyond its range an infinity, below it a subnormal or zero.
  explicit operator double() const;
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

  friend TSoftwareExtended operator+(TSoftwareExtended a, TSoftwareExtended b);
  friend TSoftwareExtended operator-(TSoftwareExtended a, TSoftwareExtended b);
  friend TSoftwareExtended operator*(TSoftwareExtended a, TSoftwareExtended b);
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
  friend bool operator==(TSoftwareExtended a, TSoftwareExtended b) {
    return Compare(a, b) == std::partial_ordering::equivalent;
  }
  friend bool operator<(TSoftwareExtended a, TSoftwareExtended b) {
    return Compare(a, b) == std::partial_ordering::less;
  }
  friend bool operator>(TSoftwareExtended a, TSoftwareExtended b) { return b < a; }
  friend bool operator<=(TSoftwareExtended a, TSoftwareExtended b) {
    const std::partial_ordering order = Compare(a, b);
    return order == std::partial_ordering::less || order == std::partial_ordering::equivalent;
  }
  friend bool operator>=(TSoftwareExtended a, TSoftwareExtended b) { return b <= a; }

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
  friend std::int64_t RoundToEvenInteger(TSoftwareExtended value);

  friend TExtendedParts PartsOf(TSoftwareExtended value);
  // The value the parts stand for, rounded to nearest if they hold more than fits (a significand
  // that is not normalized, an exponent beyond the range). A NaN keeps its significand, quieted.
  static TSoftwareExtended FromParts(const TExtendedParts& parts);

  static constexpr std::int32_t ExponentBias = 16383;
  static constexpr std::uint64_t InfiniteSignificand = std::uint64_t(1) << 63;

 private:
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
  static std::partial_ordering Compare(TSoftwareExtended a, TSoftwareExtended b);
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
