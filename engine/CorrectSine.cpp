#include "engine/CorrectSine.h"

#include <array>
#include <bit>
#include <cstdint>

#include "engine/CorrectSineConstants.h"

namespace kestrune {
namespace {

using correct_sine::PiOverTwoWords;
using correct_sine::TwoOverPiWords;
using Word = std::uint64_t;
__extension__ typedef unsigned __int128 DoubleWord;

// A multiword unsigned integer, least significant word first.
template <int N>
struct TWords {
  Word Value[N] = {};
  constexpr Word& operator[](int i) { return Value[i]; }
  constexpr const Word& operator[](int i) const { return Value[i]; }
};

template <int N>
int CountLeadingZeros(const TWords<N>& a) {
  for (int i = N - 1; i >= 0; --i) {
    if (a[i] != 0) return 64 * (N - 1 - i) + std::countl_zero(a[i]);
  }
  return 64 * N;
}

// The N words of a >> shift (shift >= 0), or of a << -shift.
template <int N, int M>
TWords<N> ShiftedWords(const TWords<M>& a, int shift) {
  TWords<N> result{};
  for (int i = 0; i < N; ++i) {
    // Word i of the result takes the 64 bits of a from bit position 64 i + shift.
    const int position = 64 * i + shift;
    const int index = position >= 0 ? position / 64 : -((63 - position) / 64);
    const int offset = position - 64 * index;
    const Word low = index >= 0 && index < M ? a[index] : 0;
    const Word high = index + 1 >= 0 && index + 1 < M ? a[index + 1] : 0;
    result[i] = offset == 0 ? low : (low >> offset) | (high << (64 - offset));
  }
  return result;
}

template <int N>
TWords<2 * N> Multiply(const TWords<N>& a, const TWords<N>& b) {
  TWords<2 * N> product{};
  for (int i = 0; i < N; ++i) {
    Word carry = 0;
    for (int j = 0; j < N; ++j) {
      const DoubleWord sum = DoubleWord(a[i]) * b[j] + product[i + j] + carry;
      product[i + j] = Word(sum);
      carry = Word(sum >> 64);
    }
    product[i + N] = carry;
  }
  return product;
}

// Fixed point with one integer bit: the value of a is a / 2^(64 N - 1), so 1 fits.
template <int N>
TWords<N> MultiplyFixed(const TWords<N>& a, const TWords<N>& b) {
  return ShiftedWords<N>(Multiply(a, b), 64 * N - 1);
}

template <int N>
TWords<N> Subtract(const TWords<N>& a, const TWords<N>& b) {
  TWords<N> difference{};
  Word borrow = 0;
  for (int i = 0; i < N; ++i) {
    const Word d = a[i] - b[i];
    difference[i] = d - borrow;
    borrow = (a[i] < b[i]) | (d < borrow);
  }
  return difference;
}

// A positive number: Mantissa (top bit set) · 2^(Exponent − 64 N + 1), the same convention as
// TExtendedParts.
template <int N>
struct TFloat {
  TWords<N> Mantissa{};
  int Exponent = 0;
};

// value · 2^exponent, the top N words after the leading bit; value must be nonzero.
template <int N, int M>
TFloat<N> Normalize(const TWords<M>& value, int exponent) {
  const int highest = 64 * M - 1 - CountLeadingZeros(value);
  return {ShiftedWords<N>(value, highest - 64 * N + 1), highest + exponent};
}

// Each product is truncated: at most one unit of the last word low, relative 2^(1 − 64 N).
template <int N>
TFloat<N> Multiply(const TFloat<N>& a, const TFloat<N>& b) {
  return Normalize<N>(Multiply(a.Mantissa, b.Mantissa), a.Exponent + b.Exponent - 128 * N + 2);
}

// floor(2^(64 N − 1) / n!) for n = 0, 1, ...: the series' coefficients, exact (each division by
// n of a floor is the floor of the quotient), up to the first that is 0.
constexpr int CoefficientCount = 200;

template <int N>
struct TCoefficients {
  std::array<TWords<N>, CoefficientCount> Value{};
  // Bits of each value: Value[n] < 2^Bits[n].
  std::array<int, CoefficientCount> Bits{};
  int Count = 0;

  constexpr TCoefficients() {
    TWords<N> c{};
    c[N - 1] = Word(1) << 63;
    for (int n = 0; n < CoefficientCount; ++n) {
      if (n > 0) {
        DoubleWord remainder = 0;
        for (int i = N - 1; i >= 0; --i) {
          const DoubleWord current = (remainder << 64) | c[i];
          c[i] = Word(current / unsigned(n));
          remainder = current % unsigned(n);
        }
      }
      int bits = 0;
      for (int i = N - 1; i >= 0 && bits == 0; --i) {
        if (c[i] != 0) bits = 64 * i + 64 - std::countl_zero(c[i]);
      }
      if (bits == 0) break;
      Value[n] = c;
      Bits[n] = bits;
      Count = n + 1;
    }
  }
};

template <int N>
inline constexpr TCoefficients<N> Coefficients{};

static_assert(Coefficients<16>.Count < CoefficientCount);

// Σ (−1)^k u^k / (first + 2k)! by Horner's rule at fixed point, for 0 <= u < 1 (the square of a
// remainder up to about π/4). Every partial sum lies between 0 and its coefficient, so the
// unsigned subtractions never wrap. Each step truncates twice and shrinks the error carried in
// by u <= 0.62: the sum is within 2 / (1 − 0.62) + 2 (the terms left off) < 8 units.
template <int N>
TWords<N> Series(const TWords<N>& u, int first) {
  const TCoefficients<N>& c = Coefficients<N>;
  // u < 2^(1 − zeros) in fixed point; term k is below one unit once its coefficient has no more
  // than (zeros − 1) k bits, and the terms after it shrink at least fourfold each.
  const int zeros = CountLeadingZeros(u);
  int terms = 1;
  while (first + 2 * terms < c.Count && c.Bits[first + 2 * terms] > (zeros - 1) * terms) ++terms;
  TWords<N> sum{};
  for (int k = terms - 1; k >= 0; --k)
    sum = Subtract(c.Value[first + 2 * k], MultiplyFixed(u, sum));
  return sum;
}

// Bits j to j + 63 of 2/π, bit 1 the first after the binary point (the bits before it are 0).
Word TwoOverPiBits(long j) {
  if (j < -62) return 0;
  if (j < 1) return TwoOverPiWords[0] >> (1 - j);
  const long index = (j - 1) / 64;
  const int offset = int((j - 1) % 64);
  const Word high = TwoOverPiWords[index] << offset;
  return offset == 0 ? high : high | (TwoOverPiWords[index + 1] >> (64 - offset));
}

// The argument's magnitude with a normalized significand: m · 2^(e − 63).
struct TArgument {
  Word Significand = 0;
  int Exponent = 0;
};

// The argument as quarter turns and a remainder: |x| = (Quarter + s · Remainder / (π/2)) · π/2,
// s = −1 where RemainderNegative, 0 <= Remainder <= about π/4.
template <int N>
struct TReduced {
  TFloat<N> Remainder;
  bool RemainderNegative = false;
  unsigned Quarter = 0;
  // Leading zero bits of the remainder in quarter turns, which the reduction's error grows with.
  int Zeros = 0;
};

// Payne–Hanek: with x = m · 2^E, only the bits of 2/π from about E on change x · 2/π modulo 4;
// the earlier ones give multiples of 4. The bits taken run to E + 64 (N + 2), which leaves an
// error below 2^(−64 N − 64) quarter turns: relative 2^(Zeros − 63 − 64 N) in the remainder.
template <int N>
std::optional<TReduced<N>> Reduce(const TArgument& x) {
  TReduced<N> reduced;
  if (x.Exponent < -1) {
    // Below 1/2, within a quarter turn already: the remainder is x itself, exactly.
    reduced.Remainder.Mantissa[N - 1] = x.Significand;
    reduced.Remainder.Exponent = x.Exponent;
    return reduced;
  }
  constexpr int K = N + 2;
  const long e = long(x.Exponent) - 63;
  TWords<K + 1> chunk;
  for (int i = 0; i <= K; ++i) chunk[i] = TwoOverPiBits(e - 63 + 64 * (K - i));
  // m · chunk: K words of fraction of a quarter turn, then the quarter turns.
  TWords<K + 2> product{};
  Word carry = 0;
  for (int i = 0; i <= K; ++i) {
    const DoubleWord sum = DoubleWord(x.Significand) * chunk[i] + carry;
    product[i] = Word(sum);
    carry = Word(sum >> 64);
  }
  product[K + 1] = carry;
  TWords<K> fraction;
  for (int i = 0; i < K; ++i) fraction[i] = product[i];
  reduced.Quarter = unsigned(product[K] & 3);
  // A fraction of a half or more counts from the next quarter turn down.
  if (fraction[K - 1] >> 63) {
    reduced.Quarter = (reduced.Quarter + 1) & 3;
    reduced.RemainderNegative = true;
    fraction = Subtract(TWords<K>{}, fraction);
  }
  const int zeros = CountLeadingZeros(fraction);
  if (zeros == 64 * K) return std::nullopt;
  reduced.Zeros = zeros;
  const TFloat<N> quarterTurns = Normalize<N>(fraction, -64 * K);
  TFloat<N> piOverTwo;
  for (int i = 0; i < N; ++i) piOverTwo.Mantissa[i] = PiOverTwoWords[N - 1 - i];
  reduced.Remainder = Multiply(quarterTurns, piOverTwo);
  return reduced;
}

// sin r = r · Σ (−1)^k r^2k / (2k + 1)!, cos r = Σ (−1)^k r^2k / (2k)!.
template <int N>
TFloat<N> SineOfRemainder(const TFloat<N>& r, const TWords<N>& square) {
  return Normalize<N>(Multiply(r.Mantissa, Series(square, 1)), r.Exponent - 128 * N + 2);
}

template <int N>
TFloat<N> CosineOfRemainder(const TWords<N>& square) {
  return Normalize<N>(Series(square, 0), -64 * N + 1);
}

// r² at fixed point: the float square shifted into place, truncated (one more unit).
template <int N>
TWords<N> FixedSquare(const TFloat<N>& r) {
  const TFloat<N> square = Multiply(r, r);
  return ShiftedWords<N>(square.Mantissa, -square.Exponent);
}

// The bound, in units of the last word, on the error of a pass's value. With u = 2^(1 − 64 N),
// one unit relative to the top bit: the remainder lies within (2^(Zeros − 64) + 3) u of r (the
// reduction, then three truncations: the quarter turns, π/2 and their product); its square
// within twice that plus two units; a series within 8 units plus 1/6 (sine) or 1/2 (cosine) of
// the square's error, against a sum of at least 0.89 or 0.7; r · S truncates once more. In all
// (2^(Zeros − 63) + 17) u, that is 2^(Zeros − 62) + 34 units of a mantissa below 2^(64 N).
int ErrorBits(int zeros) { return zeros - 59 > 6 ? zeros - 59 : 6; }

constexpr TExtendedParts One{TExtendedParts::TKind::Finite, false, 0, Word(1) << 63};
constexpr TExtendedParts Indefinite{TExtendedParts::TKind::NaN, true, 0, Word(0xC) << 60};

// The nearest extended value, or nothing where the bound leaves both neighbours possible. Only a
// midpoint of two neighbours can be a rounding boundary; the error is kept far below the half
// step under a power of 2 (2^(64 N − 66) units), where the step halves.
template <int N>
std::optional<TExtendedParts> Round(const TFloat<N>& value, bool negative, int errorBits,
                                    bool mustDecide) {
  constexpr int RestBits = 64 * (N - 1);
  bool undecided = errorBits > RestBits - 8;
  // The distance of the rest below the top word from half a unit of it, less one unit when the
  // rest is below the half; within 2^(errorBits + 1) it may lie on either side.
  TWords<N - 1> rest;
  for (int i = 0; i < N - 1; ++i) rest[i] = value.Mantissa[i];
  const bool upper = rest[N - 2] >> 63;
  TWords<N - 1> distance = rest;
  if (upper) {
    distance[N - 2] &= ~(Word(1) << 63);
  } else {
    for (int i = 0; i < N - 1; ++i) distance[i] = ~distance[i];
    distance[N - 2] &= ~(Word(1) << 63);
  }
  if (!undecided && CountLeadingZeros(distance) >= RestBits - errorBits - 1) undecided = true;
  if (undecided && !mustDecide) return std::nullopt;

  TExtendedParts result{TExtendedParts::TKind::Finite, negative, value.Exponent,
                        value.Mantissa[N - 1]};
  if (upper && ++result.Significand == 0) {
    result.Significand = Word(1) << 63;
    ++result.Exponent;
  }
  return result;
}

enum class TWanted { Sine, Cosine, Both };

struct TPassOutcome {
  std::optional<TExtendedParts> Sine;
  std::optional<TExtendedParts> Cosine;
};

template <int N>
struct TPassValue {
  TFloat<N> Value;
  bool Negative = false;
};

// sin x and cos x before rounding, from the quarter: sin(q π/2 + t) is sin t, cos t, −sin t,
// −cos t for q = 0 to 3, cos(q π/2 + t) is cos t, −sin t, −cos t, sin t; sin(−t) = −sin t.
template <int N>
void Evaluate(const TReduced<N>& reduced, bool xNegative, TWanted wanted,
              std::optional<TPassValue<N>>& sine, std::optional<TPassValue<N>>& cosine) {
  const TWords<N> square = FixedSquare(reduced.Remainder);
  std::optional<TFloat<N>> sinT, cosT;
  const bool odd = reduced.Quarter & 1;
  const bool needSinT = (wanted != TWanted::Cosine && !odd) || (wanted != TWanted::Sine && odd);
  const bool needCosT = (wanted != TWanted::Cosine && odd) || (wanted != TWanted::Sine && !odd);
  if (needSinT) sinT = SineOfRemainder(reduced.Remainder, square);
  if (needCosT) cosT = CosineOfRemainder(square);
  const bool tNegative = reduced.RemainderNegative;
  if (wanted != TWanted::Cosine) {
    // The sign: the quarter's, that of sin t where it is sin t, and x's own.
    const bool negative = (reduced.Quarter >= 2) != (odd ? false : tNegative);
    sine = TPassValue<N>{odd ? *cosT : *sinT, negative != xNegative};
  }
  if (wanted != TWanted::Sine) {
    const bool negative =
        (reduced.Quarter == 1 || reduced.Quarter == 2) != (odd ? tNegative : false);
    cosine = TPassValue<N>{odd ? *sinT : *cosT, negative};
  }
}

template <int N>
TPassOutcome TryPass(const TArgument& x, bool xNegative, TWanted wanted, bool mustDecide) {
  TPassOutcome outcome;
  const std::optional<TReduced<N>> reduced = Reduce<N>(x);
  if (!reduced) {
    // No bit of the remainder left, which no extended argument comes near (see the header);
    // should the table ever be cut short, a NaN shows it.
    if (mustDecide) outcome.Sine = outcome.Cosine = Indefinite;
    return outcome;
  }
  std::optional<TPassValue<N>> sine, cosine;
  Evaluate(*reduced, xNegative, wanted, sine, cosine);
  const int errorBits = ErrorBits(reduced->Zeros);
  if (sine) outcome.Sine = Round(sine->Value, sine->Negative, errorBits, mustDecide);
  if (cosine) outcome.Cosine = Round(cosine->Value, cosine->Negative, errorBits, mustDecide);
  return outcome;
}

// What needs no pass: zero, infinities and NaNs, and |x| < 2^-32, where sin x = x − x³/6 + ...
// lies within x · 2^-65 of x and cos x within 2^-65 of 1, inside half the step below each (the
// step below a power of 2 included), so they round to x and to 1.
std::optional<TSineCosineParts> Immediate(const TExtendedParts& x, TArgument& argument) {
  using TKind = TExtendedParts::TKind;
  if (x.Kind == TKind::Infinite || x.Kind == TKind::NaN)
    return TSineCosineParts{Indefinite, Indefinite};
  if (x.Kind == TKind::Zero || x.Significand == 0) {
    return TSineCosineParts{{TKind::Zero, x.Negative, 0, 0}, One};
  }
  const int zeros = std::countl_zero(x.Significand);
  argument = {x.Significand << zeros, x.Exponent - zeros};
  if (argument.Exponent > LargestExtendedExponent) return TSineCosineParts{Indefinite, Indefinite};
  if (argument.Exponent < -32) return TSineCosineParts{x, One};
  return std::nullopt;
}

TPassOutcome Passes(const TArgument& x, bool xNegative, TWanted wanted) {
  TPassOutcome outcome = TryPass<2>(x, xNegative, wanted, false);
  const auto done = [&] {
    return (wanted == TWanted::Cosine || outcome.Sine) &&
           (wanted == TWanted::Sine || outcome.Cosine);
  };
  if (!done()) outcome = TryPass<4>(x, xNegative, wanted, false);
  if (!done()) outcome = TryPass<8>(x, xNegative, wanted, false);
  if (!done()) outcome = TryPass<16>(x, xNegative, wanted, true);
  return outcome;
}

template <int N>
correct_sine::TPassResult PassResult(const TArgument& x, bool xNegative,
                                     correct_sine::TFunction function) {
  const TWanted wanted =
      function == correct_sine::TFunction::Sine ? TWanted::Sine : TWanted::Cosine;
  const std::optional<TReduced<N>> reduced = Reduce<N>(x);
  correct_sine::TPassResult result;
  if (!reduced) return result;
  std::optional<TPassValue<N>> sine, cosine;
  Evaluate(*reduced, xNegative, wanted, sine, cosine);
  const TPassValue<N>& value = sine ? *sine : *cosine;
  result.Negative = value.Negative;
  for (int i = N - 1; i >= 0; --i) result.Mantissa.push_back(value.Value.Mantissa[i]);
  result.Exponent = value.Value.Exponent;
  result.ErrorBits = ErrorBits(reduced->Zeros);
  result.Rounded = Round(value.Value, value.Negative, result.ErrorBits, false);
  return result;
}

}  // namespace

TSineCosineParts SineCosineParts(const TExtendedParts& x) {
  TArgument argument;
  if (const auto immediate = Immediate(x, argument)) return *immediate;
  const TPassOutcome outcome = Passes(argument, x.Negative, TWanted::Both);
  return {*outcome.Sine, *outcome.Cosine};
}

TExtendedParts SineParts(const TExtendedParts& x) {
  TArgument argument;
  if (const auto immediate = Immediate(x, argument)) return immediate->Sine;
  return *Passes(argument, x.Negative, TWanted::Sine).Sine;
}

TExtendedParts CosineParts(const TExtendedParts& x) {
  TArgument argument;
  if (const auto immediate = Immediate(x, argument)) return immediate->Cosine;
  return *Passes(argument, x.Negative, TWanted::Cosine).Cosine;
}

namespace correct_sine {

std::optional<TPassResult> Pass(TFunction function, const TExtendedParts& x, int words) {
  TArgument argument;
  if (Immediate(x, argument)) return std::nullopt;
  switch (words) {
    case 2:
      return PassResult<2>(argument, x.Negative, function);
    case 4:
      return PassResult<4>(argument, x.Negative, function);
    case 8:
      return PassResult<8>(argument, x.Negative, function);
    case 16:
      return PassResult<16>(argument, x.Negative, function);
  }
  return std::nullopt;
}

}  // namespace correct_sine

}  // namespace kestrune
