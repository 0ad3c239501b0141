#include "text/FixedPointText.h"

#include <cmath>

#include "text/DecimalDigits.h"
#include "text/DecimalText.h"

namespace kestrune {

namespace {

inline constexpr int SignificantDigits = 18;
inline constexpr int Decimals = 2;
inline constexpr int ExponentFormFrom = 36;  // decimal exponent
inline constexpr std::size_t FieldWidth = 4;

// A value's decimal expansion to 18 significant digits: value = d1.d2...d18 * 10^exponent, rounded
// from the exact binary value with ties to even.
struct TDecimal {
  bool negative = false;
  std::string digits;  // exactly 18 of them
  int exponent = 0;    // of the first digit
};

TDecimal Expand(double value) {
  const TDecimalNumber rounded = RoundedDigits(BinaryValueOf(value), SignificantDigits);
  TDecimal decimal;
  decimal.negative = std::signbit(value);
  decimal.digits = rounded.Digits;
  decimal.exponent = static_cast<int>(rounded.Exponent) + SignificantDigits - 1;
  return decimal;
}

// Keeps the first `kept` digits (none when kept <= 0) and rounds a dropped half away from zero.
// Returns the kept digits as a whole number, which may have one digit more after a carry.
std::string RoundToDigits(const std::string& digits, int kept) {
  if (kept >= static_cast<int>(digits.size())) {
    return digits + std::string(static_cast<std::size_t>(kept) - digits.size(), '0');
  }
  std::string result = kept > 0 ? digits.substr(0, static_cast<std::size_t>(kept)) : "";
  const bool roundUp = kept >= 0 && digits[static_cast<std::size_t>(kept)] >= '5';
  if (!roundUp) return result.empty() ? "0" : result;
  if (CarryIntoLastDigit(result)) result.insert(result.begin(), '1');
  return result;
}

std::string Padded(std::string text) {
  if (text.size() < FieldWidth) text.insert(0, FieldWidth - text.size(), ' ');
  return text;
}

}  // namespace

std::string FixedPointText(double value) {
  if (value == 0) return Padded("0.00");
  if (!std::isfinite(value)) return Padded(std::isnan(value) ? "NAN" : value < 0 ? "-INF" : "INF");

  const TDecimal decimal = Expand(value);
  const std::string sign = decimal.negative ? "-" : "";

  if (decimal.exponent >= ExponentFormFrom) {
    std::string mantissa = RoundToDigits(decimal.digits, 1 + Decimals);
    int exponent = decimal.exponent;
    if (mantissa.size() > 1 + Decimals) {  // 9.995 became 10.00
      mantissa.pop_back();
      ++exponent;
    }
    return sign + mantissa.substr(0, 1) + "." + mantissa.substr(1) + "E+" +
           std::to_string(exponent);
  }

  // Hundredths as a whole number: the digits down to the second decimal.
  std::string hundredths = RoundToDigits(decimal.digits, decimal.exponent + 1 + Decimals);
  if (hundredths.size() < 1 + Decimals) hundredths.insert(0, 1 + Decimals - hundredths.size(), '0');
  const std::size_t point = hundredths.size() - Decimals;
  return Padded(sign + hundredths.substr(0, point) + "." + hundredths.substr(point));
}

}  // namespace kestrune
