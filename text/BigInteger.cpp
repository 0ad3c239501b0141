/*
 * Keeps a natural number as 32-bit words, lowest first, and works on it in place with 64-bit
 * intermediates that hold a word's result together with its carry or borrow. Zero is the empty
 * vector, and no operation may leave a zero word on top, because bit lengths and comparisons are
 * taken from the word count. Operations that can clear high words therefore end in Trim. The long
 * division at the end combines the shifts, Compare and Subtract.
 */
#include "text/BigInteger.h"

#include <algorithm>
#include <bit>

namespace kestrune {

TBigInteger::TBigInteger(std::uint64_t value) {
  while (value != 0) {
    words_.push_back(static_cast<std::uint32_t>(value));
    value >>= 32;
  }
}

// Counts full words below the top one, so 2^32, stored as {0, 1}, gives 32 + 1 = 33.
int TBigInteger::BitLength() const {
  if (words_.empty()) return 0;
  return static_cast<int>(words_.size() - 1) * 32 + std::bit_width(words_.back());
}

std::uint64_t TBigInteger::Low64() const {
  std::uint64_t value = 0;
  if (words_.size() > 1) value = std::uint64_t{words_[1]} << 32;
  if (!words_.empty()) value |= words_[0];
  return value;
}

void TBigInteger::MultiplyAdd(std::uint32_t factor, std::uint32_t addend) {
  std::uint64_t carry = addend;
  for (std::uint32_t& word : words_) {
    // Cannot overflow: (2^32 - 1)^2 plus a carry of at most 2^32 - 1 is still below 2^64. On zero
    // the loop is skipped and the addend becomes the only word.
    const std::uint64_t product = std::uint64_t{word} * factor + carry;
    word = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0) words_.push_back(static_cast<std::uint32_t>(carry));
  Trim();
}

void TBigInteger::MultiplyByPowerOfFive(int power) {
  constexpr std::uint32_t FiveTo13 = 1220703125;  // the largest power of five in 32 bits
  // For power 30 this multiplies twice by 5^13 and leaves 5^4 = 625 for the last step; the rest is
  // at most 5^12, which fits a word.
  for (; power >= 13; power -= 13) MultiplyAdd(FiveTo13);
  std::uint32_t rest = 1;
  for (; power > 0; --power) rest *= 5;
  MultiplyAdd(rest);
}

void TBigInteger::MultiplyByPowerOfTen(int power) {
  // 10^n is 5^n times 2^n, so the factor of two costs just a shift. The power must not be
  // negative.
  MultiplyByPowerOfFive(power);
  ShiftLeft(power);
}

void TBigInteger::ShiftLeft(int bits) {
  if (words_.empty() || bits == 0) return;
  const std::size_t wordShift = static_cast<std::size_t>(bits / 32);
  const int bitShift = bits % 32;
  words_.insert(words_.begin(), wordShift, 0);
  // A whole-word shift must skip this loop, since shifting a 32-bit word by 32 is undefined.
  if (bitShift != 0) {
    std::uint32_t carry = 0;
    for (std::size_t i = wordShift; i < words_.size(); ++i) {
      const std::uint32_t word = words_[i];
      words_[i] = word << bitShift | carry;
      carry = word >> (32 - bitShift);
    }
    if (carry != 0) words_.push_back(carry);
  }
}

void TBigInteger::ShiftRightByOne() {
  for (std::size_t i = 0; i < words_.size(); ++i) {
    // Going upwards reads the next word's lowest bit before that word is itself shifted.
    const std::uint32_t high = i + 1 < words_.size() ? words_[i + 1] << 31 : 0;
    words_[i] = words_[i] >> 1 | high;
  }
  Trim();
}

void TBigInteger::Add(const TBigInteger& other) {
  if (words_.size() < other.words_.size()) words_.resize(other.words_.size(), 0);
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < words_.size(); ++i) {
    const std::uint64_t sum =
        std::uint64_t{words_[i]} + (i < other.words_.size() ? other.words_[i] : 0) + carry;
    words_[i] = static_cast<std::uint32_t>(sum);
    carry = sum >> 32;
  }
  if (carry != 0) words_.push_back(static_cast<std::uint32_t>(carry));
}

void TBigInteger::Subtract(const TBigInteger& other) {
  std::int64_t borrow = 0;
  for (std::size_t i = 0; i < words_.size(); ++i) {
    std::int64_t difference =
        std::int64_t{words_[i]} - (i < other.words_.size() ? other.words_[i] : 0) - borrow;
    borrow = difference < 0 ? 1 : 0;
    // Borrows 2^32 from the next word: 2^32 - 1 gives a low word of 4294967295 and a top word of
    // 0, which Trim removes. A borrow out of the top word would be lost, hence the precondition.
    if (difference < 0) difference += std::int64_t{1} << 32;
    words_[i] = static_cast<std::uint32_t>(difference);
  }
  Trim();
}

std::uint32_t TBigInteger::DivideBy(std::uint32_t divisor) {
  std::uint64_t remainder = 0;
  for (std::size_t i = words_.size(); i-- > 0;) {
    // The remainder stays below the divisor, so each partial quotient fits 32 bits. The divisor
    // must not be 0.
    const std::uint64_t part = remainder << 32 | words_[i];
    words_[i] = static_cast<std::uint32_t>(part / divisor);
    remainder = part % divisor;
  }
  Trim();
  return static_cast<std::uint32_t>(remainder);
}

int Compare(const TBigInteger& a, const TBigInteger& b) {
  if (a.words_.size() != b.words_.size()) return a.words_.size() < b.words_.size() ? -1 : 1;
  for (std::size_t i = a.words_.size(); i-- > 0;) {
    if (a.words_[i] != b.words_[i]) return a.words_[i] < b.words_[i] ? -1 : 1;
  }
  return 0;
}

void TBigInteger::Trim() {
  while (!words_.empty() && words_.back() == 0) words_.pop_back();
}

// Long division one bit at a time: the quotient has at most 64 of them, so 64 compares and
// subtractions of the divisor shifted into place.
std::uint64_t DivideSmallQuotient(TBigInteger& dividend, const TBigInteger& divisor) {
  // Aligning the top bits makes the dividend less than twice the shifted divisor, so one
  // subtraction per bit is enough. For 13 / 3 the shift is 2: 12 is subtracted, 6 and 3 are not,
  // giving binary 100 = 4 and remainder 1.
  const int shift = std::max(0, dividend.BitLength() - divisor.BitLength());
  TBigInteger shifted = divisor;
  shifted.ShiftLeft(shift);
  std::uint64_t quotient = 0;
  for (int bit = shift; bit >= 0; --bit) {
    quotient <<= 1;
    if (Compare(dividend, shifted) >= 0) {
      dividend.Subtract(shifted);
      quotient |= 1;
    }
    shifted.ShiftRightByOne();
  }
  return quotient;
}

}  // namespace kestrune
