#pragma once

// A natural number of any size, for the exact conversions between decimal text and binary
// values: a decimal number with a thousand digits, or 5 to the 16000th power, is an exact integer
// here. Only the few operations those conversions need, written plainly rather than fast.

#include <cstdint>
#include <vector>

namespace kestrune {

class TBigInteger {
 public:
  TBigInteger() = default;
  explicit TBigInteger(std::uint64_t value);

  bool IsZero() const { return words_.empty(); }
  // The number of bits up to the highest set one; 0 for zero.
  int BitLength() const;
  // The lowest 64 bits.
  std::uint64_t Low64() const;

  void MultiplyAdd(std::uint32_t factor, std::uint32_t addend = 0);
  void MultiplyByPowerOfFive(int power);
  void MultiplyByPowerOfTen(int power);
  void ShiftLeft(int bits);
  void ShiftRightByOne();
  void Add(const TBigInteger& other);
  // Requires other <= *this.
  void Subtract(const TBigInteger& other);
  // Divides in place and returns the remainder.
  std::uint32_t DivideBy(std::uint32_t divisor);

  // Negative, zero or positive as a < b, a == b, a > b.
  friend int Compare(const TBigInteger& a, const TBigInteger& b);

 private:
  void Trim();

  std::vector<std::uint32_t> words_;  // least significant first, no zero word on top
};

// The quotient of two numbers known to be below 2^64, the remainder left in `dividend`.
std::uint64_t DivideSmallQuotient(TBigInteger& dividend, const TBigInteger& divisor);

}  // namespace kestrune
