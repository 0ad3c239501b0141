/*
 * Breaks a double or an extended value into a sign and a binary significand with exponent, and
 * lays out its shortest digits as text. Both overloads answer zero, infinity and NaN themselves,
 * so Text gets finite nonzero values only. Text works out the length of each form before writing
 * either, then builds just the chosen one.
 */
#include "text/ShortestText.h"

#include <cstdint>
#include <cstring>

#include "text/BigInteger.h"
#include "text/DecimalDigits.h"

namespace kestrune {

namespace {

// The exact digits of a whole number Significand · 2^Exponent.
std::string WholeNumberDigits(const TBinaryValue& value) {
  // The right shift loses nothing only because the value is whole, which makes the bits shifted
  // out zero.
  TBigInteger number(value.Exponent >= 0 ? value.Significand
                                         : value.Significand >> -value.Exponent);
  if (value.Exponent > 0) number.ShiftLeft(value.Exponent);
  // Each division yields the lowest digit left, so the digits come out backwards.
  std::string reversed;
  while (!number.IsZero()) reversed += static_cast<char>('0' + number.DivideBy(10));
  return std::string(reversed.rbegin(), reversed.rend());
}

std::string Text(bool negative, const TBinaryValue& value) {
  // Both lengths leave out the sign, which costs the same in either form. For 0.001, power is -3
  // and both lengths are 5, so the tie gives "0.001"; for 0.0001 they are 6 and 5, giving "1e-04".
  const TDecimalNumber shortest = ShortestDigits(value);
  const std::string& digits = shortest.Digits;
  const int count = static_cast<int>(digits.size());
  const int power = static_cast<int>(shortest.Exponent) + count - 1;  // of the first digit

  const int absolutePower = power < 0 ? -power : power;
  const int exponentDigits = absolutePower >= 1000 ? 4 : absolutePower >= 100 ? 3 : 2;
  const int scientificLength = count + (count > 1 ? 1 : 0) + 2 + exponentDigits;
  const int fixedLength = power >= count - 1 ? power + 1
                          : power >= 0       ? count + 1
                                             : count + 1 - power;

  std::string text = negative ? "-" : "";
  if (fixedLength <= scientificLength) {
    if (power >= count - 1) {
      // Padding the shortest digits with zeros would give a number that reads back equal but is
      // not the exact value.
      text += WholeNumberDigits(value);
    } else if (power >= 0) {
      // For 12.5 the digits are "125" and power is 1, so the point goes after two digits.
      const std::size_t point = static_cast<std::size_t>(power) + 1;
      text.append(digits, 0, point).append(".").append(digits, point);
    } else {
      text.append("0.").append(static_cast<std::size_t>(-power - 1), '0').append(digits);
    }
    return text;
  }
  text += digits.front();
  if (count > 1) text.append(".").append(digits, 1);
  text += power < 0 ? "e-" : "e+";
  if (absolutePower < 10) text += '0';
  text += std::to_string(absolutePower);
  return text;
}

}  // namespace

std::string ShortestText(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  // The sign comes from the bit because a comparison with 0 cannot tell -0 from 0.
  const bool negative = (bits >> 63) != 0;
  const int field = static_cast<int>(bits >> 52 & 0x7ff);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const std::string sign = negative ? "-" : "";
  if (field == 0x7ff) return sign + (fraction == 0 ? "inf" : "nan");
  if (field == 0 && fraction == 0) return sign + "0";

  return Text(negative, BinaryValueOf(value));
}

std::string ShortestText(const TExtendedParts& value) {
  const std::string sign = value.Negative ? "-" : "";
  switch (value.Kind) {
    case TExtendedParts::TKind::Zero:
      return sign + "0";
    case TExtendedParts::TKind::Infinite:
      return sign + "inf";
    case TExtendedParts::TKind::NaN:
      return sign + "nan";
    case TExtendedParts::TKind::Finite:
      break;
  }
  TBinaryValue binary;
  binary.Significand = value.Significand;
  // The 64-bit significand counts as a whole number from here on: 1.0 is 2^63 with exponent 0,
  // which becomes 2^63 · 2^-63.
  binary.Exponent = value.Exponent - 63;
  // At a power of two the spacing below is half the spacing above, except at the smallest
  // exponent, where it shrinks no further.
  binary.NearerBelow =
      value.Significand == std::uint64_t{1} << 63 && value.Exponent > SmallestExtendedExponent;
  return Text(value.Negative, binary);
}

}  // namespace kestrune
