#pragma once

// Arguments for testing a sine and cosine against MPFR: the ranges a plot run reaches (angles in
// degrees made radians, the sphere's parameters as 6-byte reals, huge ones), the places where a
// sine is hard (near multiples of π/2, tiny), values whose sine or cosine lies within about
// 2^-60 of a unit of a rounding boundary, and plain random extended values. MPFR helps make some
// of them; the caller includes <cstdint> before <mpfr.h>, as MPFR's uintmax_t functions need.

#include <mpfr.h>
#include <cstdint>
#include <cstring>

#include <bit>
#include <random>
#include <vector>

#include "engine/ExtendedParts.h"

namespace kestrune::sine_arguments {

using TKind = TExtendedParts::TKind;

inline TExtendedParts PartsOfDouble(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  TExtendedParts parts;
  parts.Negative = bits >> 63;
  const int biased = int(bits >> 52 & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t(1) << 52) - 1);
  if (biased == 0 && fraction == 0) return {TKind::Zero, parts.Negative, 0, 0};
  parts.Kind = TKind::Finite;
  if (biased == 0) {
    const int shift = std::countl_zero(fraction);
    parts.Significand = fraction << shift;
    parts.Exponent = -1011 - shift;
  } else {
    parts.Significand = (std::uint64_t(1) << 63) | fraction << 11;
    parts.Exponent = biased - 1023;
  }
  return parts;
}

// The 6-byte real the run rounds a parameter to: 40 significant bits, ties away from zero.
inline TExtendedParts RoundToReal48(TExtendedParts parts) {
  std::uint64_t kept = (parts.Significand >> 24) + (parts.Significand >> 23 & 1);
  if (kept >> 40) {
    kept >>= 1;
    ++parts.Exponent;
  }
  parts.Significand = kept << 24;
  return parts;
}

// An MPFR value of at most 64 significant bits, in the extended format.
inline TExtendedParts PartsOfMpfr(const mpfr_t value) {
  if (mpfr_zero_p(value)) return {TKind::Zero, mpfr_signbit(value) != 0, 0, 0};
  if (mpfr_nan_p(value) || mpfr_inf_p(value)) return {TKind::NaN, false, 0, 0};
  mpfr_t scaled;
  mpfr_init2(scaled, 64);
  // A subnormal keeps the smallest exponent, its significand's top bits clear.
  long exponent = mpfr_get_exp(value) - 1;
  if (exponent < SmallestExtendedExponent) exponent = SmallestExtendedExponent;
  mpfr_abs(scaled, value, MPFR_RNDN);
  mpfr_mul_2si(scaled, scaled, 63 - exponent, MPFR_RNDN);
  const std::uint64_t significand = mpfr_get_uj(scaled, MPFR_RNDN);
  mpfr_clear(scaled);
  return {TKind::Finite, mpfr_signbit(value) != 0, std::int32_t(exponent), significand};
}

inline void SetMpfr(mpfr_t target, const TExtendedParts& x) {
  mpfr_set_uj_2exp(target, x.Significand, x.Exponent - 63, MPFR_RNDN);
  if (x.Negative) mpfr_neg(target, target, MPFR_RNDN);
}

inline TExtendedParts RandomExtended(std::mt19937_64& random, int lowestExponent,
                                     int highestExponent) {
  std::uniform_int_distribution<int> exponent(lowestExponent, highestExponent);
  return {TKind::Finite, bool(random() & 1), exponent(random), random() | std::uint64_t(1) << 63};
}

// π · a · (1/180) for angles a in degrees in [−720, 720], stored as double: random doubles, and
// angles with three decimals as typed.
inline TExtendedParts DegreesAsRadians(std::mt19937_64& random) {
  constexpr double pi = 3.14159265358979323846;
  const double degrees = random() & 1 ? std::uniform_real_distribution<double>(-720, 720)(random)
                                      : double(std::int64_t(random() % 1440001) - 720000) / 1000;
  return PartsOfDouble(pi * degrees * (1.0 / 180));
}

// A sphere parameter as the run steps it: a start in [−10, 10] and a step from the run's usual
// ones added in double, the sum rounded to a 6-byte real; or a random double in [−10, 10].
inline TExtendedParts ParameterValue(std::mt19937_64& random) {
  if (random() & 1) {
    return PartsOfDouble(std::uniform_real_distribution<double>(-10, 10)(random));
  }
  constexpr double steps[] = {0.1256, 0.0314, 0.1, 0.05, 0.2512, 0.01, 0.0628, 0.15708};
  const double step = steps[random() % std::size(steps)];
  double value = double(std::int64_t(random() % 201) - 100) / 10;
  for (std::uint64_t i = random() % 160; i > 0 && value + step <= 10; --i) value += step;
  return RoundToReal48(PartsOfDouble(value));
}

// Within a few units of the last place of k · π/2, for k up to 2^40, as extended values and
// as doubles.
inline TExtendedParts NearQuarterTurn(std::mt19937_64& random) {
  const std::uint64_t k =
      1 + (random() & 1 ? random() % (1 << 20) : random() % (std::uint64_t(1) << 40));
  const bool asDouble = random() % 4 == 0;
  mpfr_t value;
  mpfr_init2(value, 256);
  mpfr_const_pi(value, MPFR_RNDN);
  mpfr_mul_ui(value, value, k, MPFR_RNDN);
  mpfr_div_2ui(value, value, 1, MPFR_RNDN);
  mpfr_prec_round(value, asDouble ? 53 : 64, MPFR_RNDN);
  TExtendedParts parts = PartsOfMpfr(value);
  mpfr_clear(value);
  const std::int64_t units = std::int64_t(random() % 17) - 8;
  const std::uint64_t unit = asDouble ? std::uint64_t(1) << 11 : 1;
  const std::uint64_t moved = parts.Significand + std::uint64_t(units) * unit;
  if (moved >> 63) parts.Significand = moved;
  parts.Negative = random() & 1;
  return parts;
}

// Below 1/2 down to the subnormals, a twentieth of them subnormal.
inline TExtendedParts Tiny(std::mt19937_64& random) {
  TExtendedParts parts = RandomExtended(random, SmallestExtendedExponent, -2);
  if (random() % 20 == 0) {
    parts.Exponent = SmallestExtendedExponent;
    parts.Significand >>= 1 + random() % 63;
  }
  return parts;
}

// Up to 2^129 (the run meets fi = 2e38), or up to the largest extended value.
inline TExtendedParts Huge(std::mt19937_64& random) { return RandomExtended(random, 0, 128); }
inline TExtendedParts HugeToExtendedMax(std::mt19937_64& random) {
  return RandomExtended(random, 129, LargestExtendedExponent);
}

inline TExtendedParts RandomSignificand(std::mt19937_64& random) {
  return RandomExtended(random, -40, 64);
}

// Arguments near 2^-30 whose sine or cosine lies within about 2^-57 to 2^-64 of a unit of a
// midpoint, so that the first, 128-bit pass cannot decide. With x = m · 2^E,
// sin x = x − x³/6 + ... is x less m³ 2^(2E) / 6 units of x's last place, and 1 − cos x is
// m² 2^(2E + 63) units of the last place below 1: a significand m near the root of "that many
// units is j + 1/2" lands next to a midpoint.
inline std::vector<TExtendedParts> HardToRound() {
  std::vector<TExtendedParts> arguments;
  mpfr_t target, root;
  mpfr_inits2(256, target, root, static_cast<mpfr_ptr>(nullptr));
  const auto addRoots = [&](int exponent, int power, long scale, long shift) {
    // m^power = (2j + 1) · scale · 2^shift for whole j with m in [2^63, 2^64).
    for (long j = 0;; ++j) {
      mpfr_set_si(target, 2 * j + 1, MPFR_RNDN);
      mpfr_mul_si(target, target, scale, MPFR_RNDN);
      mpfr_mul_2si(target, target, shift, MPFR_RNDN);
      mpfr_rootn_ui(root, target, power, MPFR_RNDN);
      mpfr_rint(root, root, MPFR_RNDN);
      if (mpfr_cmp_ui_2exp(root, 1, 64) >= 0) break;
      if (mpfr_cmp_ui_2exp(root, 1, 63) < 0) continue;
      const std::uint64_t m = mpfr_get_uj(root, MPFR_RNDN);
      for (std::uint64_t near : {m - 1, m, m + 1}) {
        if (near >> 63) arguments.push_back({TKind::Finite, j % 2 == 1, exponent + 63, near});
      }
    }
  };
  for (int exponent = -95; exponent <= -91; ++exponent) {
    addRoots(exponent, 3, 3, -2 * exponent);       // m³ 2^(2E) / 6 = j + 1/2
    addRoots(exponent, 2, 1, -2 * exponent - 64);  // m² 2^(2E + 63) = j + 1/2
  }
  mpfr_clears(target, root, static_cast<mpfr_ptr>(nullptr));
  return arguments;
}

}  // namespace kestrune::sine_arguments
