// Any text either reads as a number or is refused, and never crashes. A second reading of the
// number rule, written separately as a table of states, says which it must be, how much of the
// text is a number, and what value that part has.

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz/GuardedImage.h"
#include "text/NumberReader.h"

namespace {

using kestrune::fuzzing::Fail;

enum class TState { Spaces, Sign, Whole, Fraction, ExponentMark, ExponentSign, Exponent, Dead };

// Spaces and the sign alone are not a number; an exponent mark still needs a digit.
bool Accepting(TState state) {
  return state == TState::Whole || state == TState::Fraction || state == TState::Exponent;
}

TState Next(TState state, char c) {
  const bool digit = c >= '0' && c <= '9';
  const bool sign = c == '+' || c == '-';
  const bool mark = c == 'e' || c == 'E';
  switch (state) {
    case TState::Spaces:
      if (c == ' ') return TState::Spaces;
      if (sign) return TState::Sign;
      [[fallthrough]];
    case TState::Sign:
    case TState::Whole:
      if (digit) return TState::Whole;
      if (c == '.') return TState::Fraction;
      if (mark) return TState::ExponentMark;
      return TState::Dead;
    case TState::Fraction:
      if (digit) return TState::Fraction;
      if (mark) return TState::ExponentMark;
      return TState::Dead;
    case TState::ExponentMark:
      if (sign) return TState::ExponentSign;
      [[fallthrough]];
    case TState::ExponentSign:
    case TState::Exponent:
      return digit ? TState::Exponent : TState::Dead;
    case TState::Dead:
      break;
  }
  return TState::Dead;
}

// The length of the longest prefix that is a number, or 0.
std::size_t NumberLength(std::string_view text) {
  TState state = TState::Spaces;
  std::size_t length = 0;
  for (std::size_t i = 0; i < text.size() && state != TState::Dead; ++i) {
    state = Next(state, text[i]);
    if (Accepting(state)) length = i + 1;
  }
  return length;
}

// The value of text that is a number, taken apart by hand and put back together in the one form
// std::from_chars reads: whole digits, point, fraction digits, exponent. Read as the x87 long
// double that Extended passes to and from unchanged.
long double ExpectedValue(std::string_view number) {
  std::size_t i = number.find_first_not_of(' ');
  const bool negative = number[i] == '-';
  if (number[i] == '+' || number[i] == '-') ++i;
  std::string whole, fraction, exponent;
  while (i < number.size() && number[i] >= '0' && number[i] <= '9') whole += number[i++];
  if (i < number.size() && number[i] == '.') {
    ++i;
    while (i < number.size() && number[i] >= '0' && number[i] <= '9') fraction += number[i++];
  }
  if (i < number.size()) exponent = number.substr(i + 1);  // after the e, sign included
  if (whole.empty() && fraction.empty()) return negative ? -0.0L : 0.0L;

  std::string canonical = (whole.empty() ? "0" : whole) + "." + (fraction.empty() ? "0" : fraction);
  if (!exponent.empty()) canonical += "e" + exponent;
  long double value = 0;
  const auto [end, error] =
      std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
  if (end != canonical.data() + canonical.size()) Fail("from_chars did not read the whole form");
  if (error == std::errc::result_out_of_range) {
    // Beyond the range of a long double: infinity when the number is large, zero when it is
    // tiny. Which one follows from where the first significant digit sits.
    long long position = 0;  // decimal exponent of the first significant digit, plus one
    const std::size_t firstWhole = whole.find_first_not_of('0');
    if (firstWhole != std::string::npos) {
      position = static_cast<long long>(whole.size() - firstWhole);
    } else {
      const std::size_t firstFraction = fraction.find_first_not_of('0');
      if (firstFraction == std::string::npos) Fail("zero out of range");
      position = -static_cast<long long>(firstFraction);
    }
    // Saturating: an exponent of thousands of digits is still only large or small.
    long long shift = 0;
    const bool shiftNegative = !exponent.empty() && exponent[0] == '-';
    for (const char c : exponent) {
      if (c >= '0' && c <= '9' && shift < 1'000'000'000) shift = shift * 10 + (c - '0');
    }
    position += shiftNegative ? -shift : shift;
    value = position > 0 ? HUGE_VALL : 0.0L;
  } else if (error != std::errc{}) {
    Fail("from_chars refused a number");
  }
  return negative ? -value : value;
}

bool SameValue(long double a, long double b) {
  if (std::signbit(a) != std::signbit(b)) return false;
  if (std::isinf(b)) return a == b;
  // from_chars says only "out of range" for a result below the normal range, so a subnormal
  // reading of such a tiny number is as good as zero.
  if (b == 0 && std::fabs(a) < LDBL_MIN) return true;
  return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const kestrune::TNumberReading reading = kestrune::ReadNumber(text);

  const std::size_t length = NumberLength(text);
  const bool valid = length > 0 && length == text.size();
  if (reading.Valid != valid) Fail(valid ? "a number was refused" : "a non-number was read");
  if (reading.ErrorPosition != (valid ? 0 : length + 1)) Fail("wrong error position");
  if (IsNaN(reading.Value)) Fail("the reading is not a number");

  const long double expected = length == 0 ? 0.0L : ExpectedValue(text.substr(0, length));
  const auto value = static_cast<long double>(reading.Value);
  if (!SameValue(value, expected)) {
    std::fprintf(stderr, "read %La, expected %La\n", value, expected);
    Fail("wrong value");
  }
  return 0;
}
