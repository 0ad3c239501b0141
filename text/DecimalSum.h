#pragma once

// Sums of numbers as the boxes hold them, worked in decimal: "0.1" plus "5" is "5.1", exactly,
// where a sum of doubles would carry the binary error of 0.1 into its text. For stepping a value
// by a step the user can read, as turning the sphere by keys or a sweep of angles does.

#include <optional>
#include <string>
#include <string_view>

namespace kestrune {

// A decimal number the number reader accepts (spaces, sign, digits, point, exponent) as a whole
// mantissa times a power of ten. Empty for a text the reader does not accept as a number, or one
// with more digits than 36.
// A 128-bit integer, which GCC and Clang give as an extension.
__extension__ typedef __int128 TWideInteger;

struct TDecimal {
  TWideInteger Mantissa = 0;
  int Exponent = 0;
};
std::optional<TDecimal> ReadDecimal(std::string_view text);

// a + count x b, exactly; empty where a digit would be lost (more than 36 digits in all).
std::optional<TDecimal> AddDecimals(const TDecimal& a, const TDecimal& b, long long count = 1);

// The shortest plain text of the number, as a user would type it: no exponent, no trailing
// zeros after the point, no point without digits after it ("35", "5.1", "-0.25", "0").
std::string DecimalText(const TDecimal& number);

}  // namespace kestrune
