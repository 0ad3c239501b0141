/*
 * Splits a number's text into views of its digits and exponent, then folds those pieces into one
 * normalized decimal. ReadNumberTokens only marks ranges and copies nothing, so the text must
 * outlive the tokens. DecimalNumberOf joins the two digit groups and moves the effect of the
 * decimal point and of stripped zeros into the power of ten.
 */
#include "text/NumberTokens.h"

#include <algorithm>
#include <charconv>

namespace kestrune {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t DigitsFrom(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && IsDigit(text[end])) ++end;
  return end;
}

}  // namespace

TNumberTokens ReadNumberTokens(std::string_view text) {
  TNumberTokens tokens;
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  // A sign with nothing numeric after it still sets Negative, so callers test Length before using
  // the other fields.
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) tokens.Negative = text[at++] == '-';

  std::size_t end = DigitsFrom(text, at);
  tokens.WholeDigits = text.substr(at, end - at);
  bool any = end > at;
  if (end < text.size() && text[end] == '.') {
    const std::size_t fractionEnd = DigitsFrom(text, end + 1);
    tokens.FractionDigits = text.substr(end + 1, fractionEnd - end - 1);
    end = fractionEnd;
    any = true;
  }
  // The exponent belongs to the number only with at least one digit; "1e" is the number 1 and
  // an e that follows.
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    std::size_t digitsAt = end + 1;
    if (digitsAt < text.size() && (text[digitsAt] == '+' || text[digitsAt] == '-')) ++digitsAt;
    const std::size_t exponentEnd = DigitsFrom(text, digitsAt);
    if (exponentEnd > digitsAt) {
      tokens.ExponentText = text.substr(end + 1, exponentEnd - end - 1);
      end = exponentEnd;
      any = true;
    }
  }
  tokens.Length = any ? end : 0;
  return tokens;
}

TDecimalNumber DecimalNumberOf(const TNumberTokens& tokens) {
  TDecimalNumber number;
  number.Negative = tokens.Negative;

  std::int64_t exponent = 0;
  if (!tokens.ExponentText.empty()) {
    const bool negative = tokens.ExponentText.front() == '-';
    // The sign is skipped by hand because from_chars does not accept a leading '+'.
    const std::size_t digitsAt = IsDigit(tokens.ExponentText.front()) ? 0 : 1;
    const char* const last = tokens.ExponentText.data() + tokens.ExponentText.size();
    const auto [end, error] =
        std::from_chars(tokens.ExponentText.data() + digitsAt, last, exponent);
    // On overflow from_chars leaves the exponent at 0, so without this bound a huge exponent would
    // read as none at all.
    if (error != std::errc{} || exponent > LargestDecimalExponent)
      exponent = LargestDecimalExponent;
    if (negative) exponent = -exponent;
  }

  std::string& digits = number.Digits;
  digits.reserve(tokens.WholeDigits.size() + tokens.FractionDigits.size());
  digits.append(tokens.WholeDigits);
  digits.append(tokens.FractionDigits);
  // With only zeros, or no digits, the search gives npos; min turns that into the size, which the
  // zero test below compares against.
  const std::size_t firstSignificant = std::min(digits.find_first_not_of('0'), digits.size());
  const std::size_t lastSignificant = digits.find_last_not_of('0');
  if (firstSignificant == digits.size()) {
    digits.clear();
    return number;
  }
  // "12.50e3" gives the digits "1250" with one trailing zero and two fraction digits: "125"
  // remains, with exponent 3 + 1 - 2 = 2.
  const std::size_t trailingZeros = digits.size() - 1 - lastSignificant;
  digits = digits.substr(firstSignificant, lastSignificant + 1 - firstSignificant);

  // A text is shorter than 2^60 characters, so neither sum leaves the 64-bit range.
  exponent += static_cast<std::int64_t>(trailingZeros) -
              static_cast<std::int64_t>(tokens.FractionDigits.size());
  number.Exponent = std::clamp(exponent, -LargestDecimalExponent, LargestDecimalExponent);
  return number;
}

}  // namespace kestrune
