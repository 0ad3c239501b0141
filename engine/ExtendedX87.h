#pragma once

// The extended real as the x87 unit computes it: a long double, which on x86-64 is the unit's own
// 80-bit type, behind the same interface as TSoftwareExtended. Every operation is one instruction
// of the unit, inlined, so the wrapper costs nothing.

#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/ExtendedParts.h"
#include "engine/SoftwareExtended.h"

static_assert(KESTRUNE_X87_LONG_DOUBLE,
              "The x87 extended real needs a long double with a 64-bit significand (x86-64); "
              "configure with -DKESTRUNE_PORTABLE_EXTENDED=ON");

namespace kestrune {

class TX87Extended {
 public:
  TX87Extended() = default;
  constexpr TX87Extended(double value) : value_(value) {}
  template <std::integral T>
  constexpr TX87Extended(T value) : value_(value) {}
  constexpr TX87Extended(long double value) : value_(value) {}

  explicit operator double() const { return static_cast<double>(value_); }
  // Toward zero; a value that does not fit in 64 bits gives the smallest integer, as the software
  // type does (a plain conversion would be undefined).
  template <std::integral T>
  explicit operator T() const {
    if (!(value_ > -0x1p63L - 1 && value_ < 0x1p63L))
      return static_cast<T>(std::numeric_limits<std::int64_t>::min());
    return static_cast<T>(static_cast<std::int64_t>(value_));
  }
  explicit operator long double() const { return value_; }

  static consteval TX87Extended ExactNormal(bool negative, std::int32_t exponent,
                                            std::uint64_t significand) {
    long double value = significand;  // exact, and scaled by powers of two, exact again
    for (std::int32_t e = exponent - 63; e > 0; --e) value *= 2;
    for (std::int32_t e = exponent - 63; e < 0; ++e) value /= 2;
    return negative ? -value : value;
  }

  // The x87 unit keeps the significand in the first 8 bytes and the sign and exponent in the
  // next 2.
  static TX87Extended FromBits(std::uint16_t signExponent, std::uint64_t significand) {
    long double value = 0;
    std::memcpy(&value, &significand, 8);
    std::memcpy(reinterpret_cast<char*>(&value) + 8, &signExponent, 2);
    return value;
  }
  std::uint16_t SignExponentBits() const {
    std::uint16_t bits;
    std::memcpy(&bits, reinterpret_cast<const char*>(&value_) + 8, 2);
    return bits;
  }
  std::uint64_t SignificandBits() const {
    std::uint64_t bits;
    std::memcpy(&bits, &value_, 8);
    return bits;
  }

  friend TX87Extended operator+(TX87Extended a, TX87Extended b) { return a.value_ + b.value_; }
  friend TX87Extended operator-(TX87Extended a, TX87Extended b) { return a.value_ - b.value_; }
  friend TX87Extended operator*(TX87Extended a, TX87Extended b) { return a.value_ * b.value_; }
  friend TX87Extended operator/(TX87Extended a, TX87Extended b) { return a.value_ / b.value_; }
  friend constexpr TX87Extended operator-(TX87Extended a) { return -a.value_; }
  friend constexpr TX87Extended operator+(TX87Extended a) { return a; }
  TX87Extended& operator+=(TX87Extended b) { return *this = *this + b; }
  TX87Extended& operator-=(TX87Extended b) { return *this = *this - b; }
  TX87Extended& operator*=(TX87Extended b) { return *this = *this * b; }
  TX87Extended& operator/=(TX87Extended b) { return *this = *this / b; }

  friend bool operator==(TX87Extended a, TX87Extended b) { return a.value_ == b.value_; }
  friend bool operator<(TX87Extended a, TX87Extended b) { return a.value_ < b.value_; }
  friend bool operator>(TX87Extended a, TX87Extended b) { return a.value_ > b.value_; }
  friend bool operator<=(TX87Extended a, TX87Extended b) { return a.value_ <= b.value_; }
  friend bool operator>=(TX87Extended a, TX87Extended b) { return a.value_ >= b.value_; }

  friend TX87Extended Sqrt(TX87Extended value) { return std::sqrt(value.value_); }
  friend bool IsNaN(TX87Extended value) { return std::isnan(value.value_); }
  friend bool IsInfinite(TX87Extended value) { return std::isinf(value.value_); }
  friend bool SignBit(TX87Extended value) { return std::signbit(value.value_); }

  // The unit's integer store rounds in the current rounding mode, to nearest with ties to even,
  // exactly as nearbyint does, in one instruction where nearbyint saves and restores the whole
  // floating-point environment around the rounding (and llrint, the same store, is a library
  // call). A value whose integer does not fit gives the smallest integer, the unit's "integer
  // indefinite".
  friend std::int64_t RoundToEvenInteger(TX87Extended value) {
    long long rounded;
    asm("fistpll %0" : "=m"(rounded) : "t"(value.value_) : "st");
    return rounded;
  }

  friend TExtendedParts PartsOf(TX87Extended value) {
    return PartsOf(TSoftwareExtended(value.value_));
  }
  static TX87Extended FromParts(const TExtendedParts& parts) {
    return static_cast<long double>(TSoftwareExtended::FromParts(parts));
  }

 private:
  long double value_;
};

}  // namespace kestrune

template <>
class std::numeric_limits<kestrune::TX87Extended> {
  using T = kestrune::TX87Extended;
  using L = std::numeric_limits<long double>;

 public:
  static constexpr bool is_specialized = true;
  static constexpr T min() noexcept { return L::min(); }
  static constexpr T max() noexcept { return L::max(); }
  static constexpr T lowest() noexcept { return L::lowest(); }
  static constexpr int digits = L::digits;
  static constexpr int digits10 = L::digits10;
  static constexpr int max_digits10 = L::max_digits10;
  static constexpr bool is_signed = true;
  static constexpr bool is_integer = false;
  static constexpr bool is_exact = false;
  static constexpr int radix = 2;
  static constexpr T epsilon() noexcept { return L::epsilon(); }
  static constexpr T round_error() noexcept { return L::round_error(); }
  static constexpr int min_exponent = L::min_exponent;
  static constexpr int min_exponent10 = L::min_exponent10;
  static constexpr int max_exponent = L::max_exponent;
  static constexpr int max_exponent10 = L::max_exponent10;
  static constexpr bool has_infinity = true;
  static constexpr bool has_quiet_NaN = true;
  static constexpr bool has_signaling_NaN = true;
  static constexpr std::float_denorm_style has_denorm = std::denorm_present;
  static constexpr bool has_denorm_loss = false;
  static constexpr T infinity() noexcept { return L::infinity(); }
  static constexpr T quiet_NaN() noexcept { return L::quiet_NaN(); }
  static constexpr T signaling_NaN() noexcept { return L::signaling_NaN(); }
  static constexpr T denorm_min() noexcept { return L::denorm_min(); }
  static constexpr bool is_iec559 = L::is_iec559;
  static constexpr bool is_bounded = true;
  static constexpr bool is_modulo = false;
  static constexpr bool traps = false;
  static constexpr bool tinyness_before = L::tinyness_before;
  static constexpr std::float_round_style round_style = std::round_to_nearest;
};
