// A double's first digits rounded from its exact binary value, against std::to_chars with a
// precision, which rounds the exact value too; and the fixed-point text built on them.

#include "text/DecimalDigits.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "text/FixedPointText.h"

namespace kestrune {
namespace {

// "d.ddd…e±x" as to_chars writes it, for the same digits as RoundedDigits gives.
std::string Scientific(double value, int count) {
  const TDecimalNumber rounded = RoundedDigits(BinaryValueOf(value), count);
  const int power = static_cast<int>(rounded.Exponent) + count - 1;
  std::string text = std::signbit(value) ? "-" : "";
  text += rounded.Digits.front();
  if (count > 1) text.append(".").append(rounded.Digits, 1);
  text += power < 0 ? "e-" : "e+";
  const int magnitude = power < 0 ? -power : power;
  if (magnitude < 10) text += '0';
  return text + std::to_string(magnitude);
}

std::string Expected(double value, int count) {
  char text[64];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, count - 1);
  return std::string(text, end);
}

TEST(RoundedDigits, AsToCharsRoundsTheExactValue) {
  std::mt19937_64 random(18);
  int failures = 0;
  const auto check = [&](double value, int count) {
    const std::string expected = Expected(value, count);
    const std::string actual = Scientific(value, count);
    if (actual != expected && failures++ < 10)
      ADD_FAILURE() << "expected " << expected << ", wrote " << actual;
  };
  // Exact ties at the 18th digit: 19 significant digits ending in 5.
  for (const double value : {1125899906842623.875, 0.125, 2.675, 9.5, 0.5, 1e23, 5e-324,
                             1.7976931348623157e308, 4503599627370495.5, 999999999999999999.0})
    for (int count = 1; count <= 20; ++count) check(value, count);
  for (int i = 0; i < 300'000; ++i) {
    std::uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value) || value == 0) continue;
    check(value, 18);
    if (i % 3 == 0) check(value, 1 + static_cast<int>(bits % 25));
    // Ties: a whole number of eighths with 16 digits before the point.
    const double eighths = static_cast<double>((bits >> 11) | std::uint64_t{1} << 52) / 8;
    check(eighths, 18);
  }
}

TEST(FixedPointText, RoundsTheEighteenDigitExpansionHalfAwayFromZero) {
  struct TRow {
    double value;
    const char* text;
  };
  for (const TRow& row :
       {TRow{0.125, "0.13"}, TRow{2.675, "2.67"}, TRow{-0.001, "-0.00"}, TRow{0.0, "0.00"},
        TRow{-0.0, "0.00"}, TRow{1.0, "1.00"}, TRow{-12345.678, "-12345.68"}, TRow{9.995, "9.99"},
        TRow{9.9951, "10.00"}, TRow{1e36, "1.00E+36"}, TRow{9.996e36, "1.00E+37"},
        TRow{-5.5e300, "-5.50E+300"}, TRow{1125899906842623.875, "1125899906842623.88"}})
    EXPECT_EQ(FixedPointText(row.value), row.text) << row.value;
}

}  // namespace
}  // namespace kestrune
