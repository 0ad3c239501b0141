#include "text/DecimalDigits.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "text/BigInteger.h"

namespace kestrune {

namespace {

// A number below 2^128 with the operations of TBigInteger that the digits need. Values whose
// binary exponent lies between −110 and 50 keep every quantity below 2^125 and are worked in it:
// `kestrune-render --trace` of the initial run writes about 650,000 doubles near one, in 0.98 s
// of user time on big integers and 0.12 s here (median of 7; the whole run with std::to_chars
// took 0.05 s).
__extension__ typedef unsigned __int128 TWide;

class TWideNumber {
 public:
  TWideNumber() = default;
  explicit TWideNumber(std::uint64_t value) : value_(value) {}
  void MultiplyAdd(std::uint32_t factor) { value_ *= factor; }
  void MultiplyByPowerOfTen(int power) {
    for (; power > 0; --power) value_ *= 10;
  }
  void ShiftLeft(int bits) { value_ <<= bits; }
  void Add(const TWideNumber& other) { value_ += other.value_; }
  void Subtract(const TWideNumber& other) { value_ -= other.value_; }
  friend int Compare(const TWideNumber& a, const TWideNumber& b) {
    return a.value_ < b.value_ ? -1 : a.value_ > b.value_ ? 1 : 0;
  }

 private:
  TWide value_ = 0;
};

bool FitsWide(const TBinaryValue& value) { return value.Exponent >= -110 && value.Exponent <= 50; }

// The value as Remainder / Scale · 10^(Power + 1), with Remainder / Scale in [0.1, 1), and the
// distances to the neighbours' halfway points in the same units. Each digit is then the integer
// part of ten times the remainder.
template <typename TNumber>
struct TScaledValue {
  TNumber Remainder;
  TNumber Scale;
  TNumber Above;
  TNumber Below;
  int Power = 0;  // of the first digit
};

template <typename TNumber>
TScaledValue<TNumber> Scaled(const TBinaryValue& value) {
  TScaledValue<TNumber> scaled;
  // In units of a quarter of the last place, so that a quarter-place margin below is whole.
  const int unit = value.Exponent - 2;
  scaled.Remainder = TNumber(value.Significand);
  scaled.Remainder.ShiftLeft(2);
  scaled.Above = TNumber(2);
  scaled.Below = TNumber(value.NearerBelow ? 1 : 2);
  scaled.Scale = TNumber(1);
  if (unit >= 0) {
    scaled.Remainder.ShiftLeft(unit);
    scaled.Above.ShiftLeft(unit);
    scaled.Below.ShiftLeft(unit);
  } else {
    scaled.Scale.ShiftLeft(-unit);
  }

  // An estimate of the first digit's power that is at most one too low; the loops below settle it.
  const int log2 = std::bit_width(value.Significand) - 1 + value.Exponent;
  scaled.Power = static_cast<int>(std::floor(log2 * 0.30102999566398119521));
  if (scaled.Power + 1 >= 0) {
    scaled.Scale.MultiplyByPowerOfTen(scaled.Power + 1);
  } else {
    scaled.Remainder.MultiplyByPowerOfTen(-(scaled.Power + 1));
    scaled.Above.MultiplyByPowerOfTen(-(scaled.Power + 1));
    scaled.Below.MultiplyByPowerOfTen(-(scaled.Power + 1));
  }
  while (Compare(scaled.Remainder, scaled.Scale) >= 0) {
    scaled.Scale.MultiplyAdd(10);
    ++scaled.Power;
  }
  for (;;) {
    TNumber tenfold = scaled.Remainder;
    tenfold.MultiplyAdd(10);
    if (Compare(tenfold, scaled.Scale) >= 0) break;
    scaled.Remainder = tenfold;
    scaled.Above.MultiplyAdd(10);
    scaled.Below.MultiplyAdd(10);
    --scaled.Power;
  }
  return scaled;
}

template <typename TNumber>
int NextDigit(TScaledValue<TNumber>& scaled) {
  scaled.Remainder.MultiplyAdd(10);
  int digit = 0;
  while (Compare(scaled.Remainder, scaled.Scale) >= 0) {
    scaled.Remainder.Subtract(scaled.Scale);
    ++digit;
  }
  return digit;
}

// Compares what is left after the last digit with half a unit of it.
template <typename TNumber>
int CompareWithHalf(const TScaledValue<TNumber>& scaled) {
  TNumber twice = scaled.Remainder;
  twice.ShiftLeft(1);
  return Compare(twice, scaled.Scale);
}

// Adds one to the last digit; a carry out of the first makes the number a power of ten, one
// digit shorter in effect.
void RoundUp(std::string& digits, int& power) {
  std::size_t i = digits.size();
  while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
  if (i > 0) {
    ++digits[i - 1];
  } else {
    digits.insert(digits.begin(), '1');
    digits.pop_back();
    ++power;
  }
}

TDecimalNumber Number(std::string digits, int power) {
  TDecimalNumber number;
  number.Exponent = power - static_cast<int>(digits.size()) + 1;
  number.Digits = std::move(digits);
  return number;
}

}  // namespace

TBinaryValue BinaryValueOf(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int field = static_cast<int>(bits >> 52 & 0x7ff);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  TBinaryValue binary;
  if (field == 0) {
    binary.Significand = fraction;
    binary.Exponent = -1074;
  } else {
    binary.Significand = fraction | std::uint64_t{1} << 52;
    binary.Exponent = field - 1075;
    binary.NearerBelow = fraction == 0 && field > 1;
  }
  return binary;
}

namespace {

// Steele and White's free-format digits: stop at the first digit where the number cut there, or
// that number plus one unit, lies in the range that reads back. The range's ends belong to it
// when the significand is even, as a tie reads to the even significand.
template <typename TNumber>
TDecimalNumber Shortest(const TBinaryValue& value) {
  TScaledValue<TNumber> scaled = Scaled<TNumber>(value);
  const bool endsBelong = value.Significand % 2 == 0;
  std::string digits;
  for (;;) {
    const int digit = NextDigit(scaled);
    scaled.Above.MultiplyAdd(10);
    scaled.Below.MultiplyAdd(10);
    const int belowEnd = Compare(scaled.Remainder, scaled.Below);
    TNumber upper = scaled.Remainder;
    upper.Add(scaled.Above);
    const int aboveEnd = Compare(upper, scaled.Scale);
    const bool cutFits = endsBelong ? belowEnd <= 0 : belowEnd < 0;
    const bool raisedFits = endsBelong ? aboveEnd >= 0 : aboveEnd > 0;
    digits += static_cast<char>('0' + digit);
    if (!cutFits && !raisedFits) continue;

    bool up = raisedFits;
    if (cutFits && raisedFits) {
      const int half = CompareWithHalf(scaled);
      up = half > 0 || (half == 0 && digit % 2 != 0);
    }
    int power = scaled.Power;
    if (up) RoundUp(digits, power);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    return Number(std::move(digits), power);
  }
}

}  // namespace

TDecimalNumber ShortestDigits(const TBinaryValue& value) {
  return FitsWide(value) ? Shortest<TWideNumber>(value) : Shortest<TBigInteger>(value);
}

TDecimalNumber RoundedDigits(const TBinaryValue& value, int count) {
  TScaledValue<TBigInteger> scaled = Scaled<TBigInteger>(value);
  std::string digits;
  for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + NextDigit(scaled));
  const int half = CompareWithHalf(scaled);
  int power = scaled.Power;
  if (half > 0 || (half == 0 && (digits.back() - '0') % 2 != 0)) RoundUp(digits, power);
  return Number(std::move(digits), power);
}

}  // namespace kestrune
