#include "text/NumberReader.h"

#include <locale.h>
#include <clocale>
#include <cstdlib>
#include <string>

namespace kestrune {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Finds the longest prefix of `text` that follows the number rule. Returns its length, or 0 when
// no prefix does.
std::size_t ValidPrefixLength(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;

  std::size_t valid = 0;
  while (i < text.size() && IsDigit(text[i])) valid = ++i;
  if (i < text.size() && text[i] == '.') {
    valid = ++i;
    while (i < text.size() && IsDigit(text[i])) valid = ++i;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && IsDigit(text[i])) valid = ++i;
  }
  return valid;
}

// Converts a prefix that follows the rule. The C library does the decimal-to-binary rounding, in
// the "C" locale so that the point is always the separator, into the x87 long double that Extended
// passes to and from unchanged (a portable build off x86-64 needs a reader of its own here). A
// mantissa without digits is 0.
Extended Convert(std::string_view number) {
  std::string mantissa;
  std::string exponent;
  bool negative = false;
  bool inExponent = false;
  bool anyMantissaDigit = false;
  for (const char c : number) {
    if (inExponent) {
      exponent += c;
    } else if (c == 'e' || c == 'E') {
      inExponent = true;
    } else if (c == '-') {
      negative = true;
    } else if (IsDigit(c) || c == '.') {
      anyMantissaDigit = anyMantissaDigit || IsDigit(c);
      mantissa += c;
    }
  }
  if (!anyMantissaDigit) return negative ? -Extended(0) : Extended(0);

  std::string text = (negative ? "-" : "") + mantissa;
  if (!exponent.empty()) text += "e" + exponent;
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return strtold_l(text.c_str(), nullptr, cLocale);
}

}  // namespace

TNumberReading ReadNumber(std::string_view text) {
  const std::size_t length = ValidPrefixLength(text);
  TNumberReading reading;
  reading.Value = length == 0 ? Extended(0) : Convert(text.substr(0, length));
  reading.Valid = length > 0 && length == text.size();
  reading.ErrorPosition = reading.Valid ? 0 : length + 1;
  return reading;
}

}  // namespace kestrune
