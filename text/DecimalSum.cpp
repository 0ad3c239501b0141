/*
 * Holds decimals as a 128-bit mantissa times a power of ten, so that sums are exact or refused.
 * ReadDecimal builds such a number from text, AddDecimals brings two of them to a common exponent
 * and adds, and DecimalText writes the result without an exponent. Results go through Normalized,
 * which gives equal values one form. Size limits are tested by division before multiplying, so the
 * products themselves cannot overflow.
 */
#include "text/DecimalSum.h"

#include <algorithm>
#include <charconv>

#include "text/NumberTokens.h"

namespace kestrune {

namespace {

constexpr int MostDigits = 36;

constexpr TWideInteger TenTo(int power) {
  TWideInteger value = 1;
  for (int i = 0; i < power; ++i) value *= 10;
  return value;
}

constexpr TWideInteger Largest = TenTo(MostDigits);

// The number with its mantissa's trailing zeros moved into the exponent.
TDecimal Normalized(TDecimal number) {
  // Zero has to leave here, as it is divisible by 10 forever and the loop would not end. Otherwise
  // 2500 with exponent -2 becomes 25 with exponent 0.
  if (number.Mantissa == 0) return {0, 0};
  while (number.Mantissa % 10 == 0) {
    number.Mantissa /= 10;
    ++number.Exponent;
  }
  return number;
}

// The mantissa scaled to a lower exponent, if it still fits.
std::optional<TWideInteger> ScaledTo(const TDecimal& number, int exponent) {
  // The target exponent must not exceed the number's own. A shift above 36 is refused before TenTo
  // could overflow; zero fits at any exponent.
  const int shift = number.Exponent - exponent;
  if (shift > MostDigits)
    return number.Mantissa == 0 ? std::optional<TWideInteger>(0) : std::nullopt;
  const TWideInteger factor = TenTo(shift);
  const TWideInteger magnitude = number.Mantissa < 0 ? -number.Mantissa : number.Mantissa;
  if (magnitude != 0 && magnitude > Largest / factor) return std::nullopt;
  return number.Mantissa * factor;
}

}  // namespace

// The reader's tokens, kept as a decimal.
std::optional<TDecimal> ReadDecimal(std::string_view text) {
  const TNumberTokens tokens = ReadNumberTokens(text);
  if (tokens.Length == 0 || tokens.Length != text.size()) return std::nullopt;
  TDecimal number;
  int digits = 0;
  const auto collect = [&](std::string_view group, bool afterPoint) {
    for (const char c : group) {
      // Lowered before leading zeros are skipped, so they still count as places: "0.05" gives
      // mantissa 5 and exponent -2. They do not use up the 36 digits, while trailing zeros do.
      if (afterPoint) --number.Exponent;
      if (digits == 0 && c == '0') continue;
      if (++digits > MostDigits) return false;
      number.Mantissa = number.Mantissa * 10 + (c - '0');
    }
    return true;
  };
  if (!collect(tokens.WholeDigits, false) || !collect(tokens.FractionDigits, true))
    return std::nullopt;
  if (!tokens.ExponentText.empty()) {
    // A huge exponent is beyond any angle anyway.
    if (tokens.ExponentText.size() > 6) return std::nullopt;
    const bool negative = tokens.ExponentText.front() == '-';
    const std::size_t digitsAt = tokens.ExponentText.front() == '+' || negative ? 1 : 0;
    int power = 0;
    std::from_chars(tokens.ExponentText.data() + digitsAt,
                    tokens.ExponentText.data() + tokens.ExponentText.size(), power);
    // Added to the places already counted: "1.5e2" has mantissa 15 and exponent -1 + 2 = 1, which
    // is 150.
    number.Exponent += negative ? -power : power;
  }
  // Bounds the zeros DecimalText may have to write for a number read here.
  if (number.Exponent > 400 || number.Exponent < -400) return std::nullopt;
  if (tokens.Negative) number.Mantissa = -number.Mantissa;
  return Normalized(number);
}

std::optional<TDecimal> AddDecimals(const TDecimal& a, const TDecimal& b, long long count) {
  // Adding nothing loses no digit, however far apart the two numbers' digits lie.
  if (count == 0 || b.Mantissa == 0) return Normalized(a);
  // The lower exponent keeps both mantissas whole. For 0.1 + 5 x 1 it is -1: the mantissas become
  // 1 and 10, the sum is 51, and the text "5.1".
  const int exponent = std::min(a.Exponent, b.Exponent);
  const std::optional<TWideInteger> first = ScaledTo(a, exponent);
  const std::optional<TWideInteger> second = ScaledTo(b, exponent);
  if (!first || !second) return std::nullopt;
  // Widened first, so that negating even the smallest long long cannot overflow.
  const TWideInteger times = count;
  const TWideInteger magnitude = *second < 0 ? -*second : *second;
  if (times != 0 && magnitude > Largest / (times < 0 ? -times : times)) return std::nullopt;
  // Both terms are at most 10^36 in size, so the sum fits 128 bits and can be tested afterwards.
  const TWideInteger sum = *first + *second * times;
  if (sum >= Largest || sum <= -Largest) return std::nullopt;
  return Normalized({sum, exponent});
}

std::string DecimalText(const TDecimal& number) {
  const TDecimal normal = Normalized(number);
  TWideInteger magnitude = normal.Mantissa < 0 ? -normal.Mantissa : normal.Mantissa;
  std::string digits;
  // Runs at least once, so that zero yields "0". Digits come out lowest first and are reversed
  // below.
  do {
    digits.push_back(static_cast<char>('0' + static_cast<int>(magnitude % 10)));
    magnitude /= 10;
  } while (magnitude != 0);
  std::reverse(digits.begin(), digits.end());
  if (normal.Exponent >= 0) {
    digits.append(static_cast<std::size_t>(normal.Exponent), '0');
  } else {
    const std::size_t decimals = static_cast<std::size_t>(-normal.Exponent);
    // Pads until one digit stands before the point: 5 with exponent -3 becomes "0005", then
    // "0.005".
    if (digits.size() <= decimals) digits = std::string(decimals - digits.size() + 1, '0') + digits;
    digits =
        digits.substr(0, digits.size() - decimals) + "." + digits.substr(digits.size() - decimals);
  }
  return normal.Mantissa < 0 ? "-" + digits : digits;
}

}  // namespace kestrune
