#pragma once

// The one reading of a number's text: where the longest prefix that is a number ends, and its
// sign, digits and exponent. The number reader converts these to a binary value and the decimal
// sums keep them as a decimal, so the rule of what a number is lives here alone.
//
// A number is: optional leading spaces (the space character only), an optional + or -, a mantissa
// of digits with an optional decimal point and more digits, and an optional exponent (E or e, an
// optional sign, at least one digit). Each group of mantissa digits may be empty.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrune {

struct TNumberTokens {
  // The length of the longest prefix that is a number; 0 when none is.
  std::size_t Length = 0;
  bool Negative = false;
  std::string_view WholeDigits;
  std::string_view FractionDigits;
  // The exponent's sign and digits as written after the E ("+12", "-3", "7"); empty without one.
  std::string_view ExponentText;
};

TNumberTokens ReadNumberTokens(std::string_view text);

// A number as its significant digits and a power of ten: Digits × 10^Exponent, with Digits free of
// leading and trailing zeros (empty for zero). An exponent too large for any value is held at
// ±LargestDecimalExponent, which is still far beyond the range of every binary type.
struct TDecimalNumber {
  bool Negative = false;
  std::string Digits;
  std::int64_t Exponent = 0;
};

inline constexpr std::int64_t LargestDecimalExponent = std::int64_t{1} << 60;

TDecimalNumber DecimalNumberOf(const TNumberTokens& tokens);

}  // namespace kestrune
