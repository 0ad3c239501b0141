#include "text/DecimalReading.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "text/BigInteger.h"

namespace kestrune {

namespace {

// A binary format as the rounding sees it, with the decimal positions beyond which a number is
// surely infinite or surely zero.
struct TBinaryFormat {
  int Precision;    // significand bits, the leading one included
  int MinExponent;  // of the normal range
  int MaxExponent;
  // A number whose leading digit sits at 10^(this) or above is beyond the largest finite value.
  std::int64_t InfiniteFromPosition;
  // A number below 10^(this) is below half the smallest subnormal.
  std::int64_t ZeroBelowPosition;
  // Every value halfway between two neighbours of the format, and the halfway point beyond the
  // largest one, has at most this many significant digits: (2m + 1) · 2^(MinExponent − Precision)
  // has about Precision · log10(2) + (Precision − MinExponent) · log10(5) of them. Digits past
  // this many matter only as "some more", which one last 1 in their place says as well, since no
  // halfway point can fall between the two.
  std::size_t MostDigits;
};

// 16446 · log10(5) + 65 · log10(2) = 11515.3; 1075 · log10(5) + 54 · log10(2) = 767.7.
constexpr TBinaryFormat ExtendedFormat{
    64, SmallestExtendedExponent, LargestExtendedExponent, 4933, -4951, 11530};
constexpr TBinaryFormat DoubleFormat{53, -1022, 1023, 309, -324, 780};

TBigInteger BigIntegerOf(std::string_view digits) {
  TBigInteger value;
  std::size_t at = 0;
  while (at < digits.size()) {
    const std::size_t chunk = std::min<std::size_t>(9, digits.size() - at);
    std::uint32_t part = 0;
    std::uint32_t scale = 1;
    for (std::size_t i = 0; i < chunk; ++i) {
      part = part * 10 + static_cast<std::uint32_t>(digits[at + i] - '0');
      scale *= 10;
    }
    value.MultiplyAdd(scale, part);
    at += chunk;
  }
  return value;
}

TExtendedParts Nearest(const TDecimalNumber& number, const TBinaryFormat& format) {
  TExtendedParts parts;
  parts.Negative = number.Negative;
  if (number.Digits.empty()) return parts;

  const std::int64_t position = static_cast<std::int64_t>(number.Digits.size()) + number.Exponent;
  if (position - 1 >= format.InfiniteFromPosition) {
    parts.Kind = TExtendedParts::TKind::Infinite;
    return parts;
  }
  if (position <= format.ZeroBelowPosition) return parts;

  std::string_view digits = number.Digits;
  std::string shortened;
  std::int64_t decimalExponent = number.Exponent;
  if (digits.size() > format.MostDigits) {
    shortened.assign(digits.substr(0, format.MostDigits));
    shortened += '1';
    decimalExponent += static_cast<std::int64_t>(digits.size() - shortened.size());
    digits = shortened;
  }
  // Within the checks above the exponent is a few tens of thousands at most.
  const int exponent = static_cast<int>(decimalExponent);

  // The value is numerator / denominator · 2^exponent.
  TBigInteger numerator = BigIntegerOf(digits);
  TBigInteger denominator(1);
  if (exponent >= 0) {
    numerator.MultiplyByPowerOfFive(exponent);
  } else {
    denominator.MultiplyByPowerOfFive(-exponent);
  }

  // The value's binary exponent: 2^binary <= value < 2^(binary + 1).
  int log2 = numerator.BitLength() - denominator.BitLength();
  {
    TBigInteger scaledNumerator = numerator;
    TBigInteger scaledDenominator = denominator;
    if (log2 >= 0) {
      scaledDenominator.ShiftLeft(log2);
    } else {
      scaledNumerator.ShiftLeft(-log2);
    }
    if (Compare(scaledNumerator, scaledDenominator) < 0) --log2;
  }
  const int binary = log2 + exponent;
  if (binary > format.MaxExponent) {
    parts.Kind = TExtendedParts::TKind::Infinite;
    return parts;
  }

  // The significand is the value in units of its last place, which below the normal range is the
  // subnormals' fixed one: at most Precision bits, the rest a remainder that decides the rounding.
  int lastPlace = std::max(binary, format.MinExponent) - (format.Precision - 1);
  const int shift = exponent - lastPlace;
  if (shift >= 0) {
    numerator.ShiftLeft(shift);
  } else {
    denominator.ShiftLeft(-shift);
  }
  std::uint64_t significand = DivideSmallQuotient(numerator, denominator);
  numerator.ShiftLeft(1);  // twice the remainder, against the denominator: beyond half or at half
  const int half = Compare(numerator, denominator);
  if (half > 0 || (half == 0 && (significand & 1) != 0)) {
    const std::uint64_t largest = format.Precision == 64
                                      ? std::numeric_limits<std::uint64_t>::max()
                                      : (std::uint64_t{1} << format.Precision) - 1;
    if (significand == largest) {
      significand = std::uint64_t{1} << (format.Precision - 1);
      ++lastPlace;
    } else {
      ++significand;
    }
  }
  if (significand == 0) return parts;

  const bool normal = (significand >> (format.Precision - 1)) != 0;
  parts.Exponent = normal ? lastPlace + (format.Precision - 1) : format.MinExponent;
  if (parts.Exponent > format.MaxExponent) {
    parts.Kind = TExtendedParts::TKind::Infinite;
    parts.Exponent = 0;
    return parts;
  }
  parts.Kind = TExtendedParts::TKind::Finite;
  parts.Significand = significand;
  return parts;
}

}  // namespace

TExtendedParts NearestExtended(const TDecimalNumber& number) {
  return Nearest(number, ExtendedFormat);
}

double NearestDouble(const TDecimalNumber& number) {
  const TExtendedParts parts = Nearest(number, DoubleFormat);
  std::uint64_t bits = parts.Negative ? std::uint64_t{1} << 63 : 0;
  if (parts.Kind == TExtendedParts::TKind::Infinite) {
    bits |= std::uint64_t{0x7ff} << 52;
  } else if (parts.Kind == TExtendedParts::TKind::Finite) {
    const bool normal = (parts.Significand >> 52) != 0;
    const std::uint64_t field = normal ? static_cast<std::uint64_t>(parts.Exponent + 1023) : 0;
    bits |= field << 52 | (parts.Significand & ((std::uint64_t{1} << 52) - 1));
  }
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace kestrune
