/*
 * Writes numbers as decimal text by expanding the binary value to 800 digits and rounding that
 * digit string by hand. Because a double's expansion is exact at that length, the first dropped
 * digit alone decides the rounding: '5' or more means at least half, which goes away from zero.
 * The fixed and the general form share the expansion and the carry, and differ in where they cut.
 */
#include "text/DecimalText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace kestrune {

namespace {

// The exact decimal expansion of a finite value's magnitude (zero has none): its significant
// digits, as many as hold it and a few more zeros, and the power of ten of the first. A double's
// expansion ends within 767 significant digits.
std::pair<std::string, int> Expansion(const TBinaryValue& magnitude) {
  const TDecimalNumber exact = RoundedDigits(magnitude, 800);
  return {exact.Digits,
          static_cast<int>(exact.Exponent) + static_cast<int>(exact.Digits.size()) - 1};
}

// Zero is answered here because the scaling behind RoundedDigits multiplies by ten until a first
// digit appears, which for zero never happens.
std::pair<std::string, int> Expansion(double value) {
  if (value == 0) return {std::string(800, '0'), 0};
  return Expansion(BinaryValueOf(std::abs(value)));
}

std::string Int(int value) {
  char digits[16];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  static_cast<void>(error);  // 16 characters hold any int
  return std::string(digits, end);
}

// `significant` must be from 1 to 799, as the digit after the last kept one is read. The carry
// comes before the choice of form because it can change it: 999999.5 to 6 digits becomes 100000
// with exponent 6, hence "1e+06".
std::string GeneralText(bool negative, std::pair<std::string, int> expansion, int significant) {
  auto& [digits, exponent] = expansion;
  const bool up = digits[static_cast<std::size_t>(significant)] >= '5';
  digits.resize(static_cast<std::size_t>(significant));
  if (up && CarryIntoLastDigit(digits)) {
    digits.insert(digits.begin(), '1');
    digits.pop_back();
    ++exponent;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string text = negative ? "-" : "";
  if (exponent < -4 || exponent >= significant) {
    text += digits.substr(0, 1);
    if (digits.size() > 1) text += '.' + digits.substr(1);
    text += exponent < 0 ? "e-" : "e+";
    const std::string power = Int(std::abs(exponent));
    return text + (power.size() < 2 ? "0" : "") + power;
  }
  if (exponent < 0)
    return text + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
  // Digits "12" with exponent 3 need 4 whole places, so two zeros are added: "1200".
  if (digits.size() <= whole) return text + digits + std::string(whole - digits.size(), '0');
  return text + digits.substr(0, whole) + '.' + digits.substr(whole);
}

}  // namespace

// "9.99" becomes "0.00" and returns true. An empty string returns true as well, so the caller's 1
// becomes the whole number.
bool CarryIntoLastDigit(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it == '.') continue;
    if (*it != '9') {
      ++*it;
      return false;
    }
    *it = '0';
  }
  return true;
}

std::string FixedDecimalText(double value, int decimals) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  const auto [digits, first] = Expansion(value);
  // The digit at the power of ten `power` of the expansion.
  const auto digitAt = [&digits = digits, first = first](int power) {
    // Powers above the first digit give a negative index and read as 0, which supplies the zeros
    // in 0.00125.
    const int index = first - power;
    return index >= 0 && index < static_cast<int>(digits.size())
               ? digits[static_cast<std::size_t>(index)]
               : '0';
  };
  std::string text;
  for (int power = std::max(first, 0); power >= 0; --power) text += digitAt(power);
  if (decimals > 0) text += '.';
  for (int power = -1; power >= -decimals; --power) text += digitAt(power);
  if (digitAt(-decimals - 1) >= '5' && CarryIntoLastDigit(text)) text.insert(text.begin(), '1');
  // The sign goes on last so that a carried 1 lands before the digits, not before the minus.
  return (value < 0 ? "-" : "") + text;
}

std::string GeneralDecimalText(double value, int significant) {
  if (!std::isfinite(value)) return FixedDecimalText(value, 0);
  if (value == 0) return "0";
  return GeneralText(value < 0, Expansion(value), significant);
}

std::string GeneralDecimalText(bool negative, const TBinaryValue& magnitude, int significant) {
  return GeneralText(negative, Expansion(magnitude), significant);
}

}  // namespace kestrune
