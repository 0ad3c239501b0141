// The sine and cosine against MPFR at 64 bits, rounding to nearest: ten million seeded arguments
// over the ranges a run reaches and the places where a sine is hard, each pass of the evaluation
// against its own error bound, and the edges.

#include <cstdint>
// MPFR declares its uintmax_t functions only after <cstdint>.
#include <mpfr.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cinttypes>
#include <cstdio>
#include <random>
#include <string>

#include "engine/CorrectSine.h"
#include "engine/CorrectSineConstants.h"
#include "engine/LongDoubleParts.h"
#include "tests/engine/SineArguments.h"

namespace kestrune {
namespace {

using namespace sine_arguments;

std::string Describe(const TExtendedParts& x) {
  static const char* const kinds[] = {"zero", "finite", "infinite", "NaN"};
  char text[96];
  std::snprintf(text, sizeof text, "%s%s 0x%016" PRIx64 " * 2^(%d - 63)", x.Negative ? "-" : "+",
                kinds[int(x.Kind)], x.Significand, x.Exponent);
  return text;
}

// MPFR's sine and cosine of one argument, at 64 bits.
class TReference {
 public:
  TReference() { mpfr_inits2(64, x_, sine_, cosine_, static_cast<mpfr_ptr>(nullptr)); }
  ~TReference() { mpfr_clears(x_, sine_, cosine_, static_cast<mpfr_ptr>(nullptr)); }
  TReference(const TReference&) = delete;
  TReference& operator=(const TReference&) = delete;

  TSineCosineParts Of(const TExtendedParts& x) {
    SetMpfr(x_, x);
    mpfr_sin_cos(sine_, cosine_, x_, MPFR_RNDN);
    return {PartsOfMpfr(sine_), PartsOfMpfr(cosine_)};
  }

 private:
  mpfr_t x_, sine_, cosine_;
};

// A subnormal argument comes back as itself; MPFR's value is put in the same form.
::testing::AssertionResult SameAsMpfr(const TExtendedParts& x, TReference& reference) {
  const TSineCosineParts expected = reference.Of(x);
  const TSineCosineParts both = SineCosineParts(x);
  const TExtendedParts sine = SineParts(x), cosine = CosineParts(x);
  if (sine == expected.Sine && cosine == expected.Cosine && both.Sine == expected.Sine &&
      both.Cosine == expected.Cosine) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "x " << Describe(x) << "\n  MPFR sine   " << Describe(expected.Sine)
         << "\n  our sine    " << Describe(sine) << " (both: " << Describe(both.Sine) << ")"
         << "\n  MPFR cosine " << Describe(expected.Cosine) << "\n  our cosine  "
         << Describe(cosine) << " (both: " << Describe(both.Cosine) << ")";
}

struct TRange {
  const char* Name;
  TExtendedParts (*Make)(std::mt19937_64&);
  long Count;
};

// Ten million arguments in all, in parts of about a million so that they run side by side.
const TRange Ranges[] = {
    {"DegreesAsRadians1", DegreesAsRadians, 1'000'000},
    {"DegreesAsRadians2", DegreesAsRadians, 1'000'000},
    {"ParameterValues1", ParameterValue, 1'000'000},
    {"ParameterValues2", ParameterValue, 1'000'000},
    {"NearQuarterTurns1", NearQuarterTurn, 500'000},
    {"NearQuarterTurns2", NearQuarterTurn, 500'000},
    {"Tiny", Tiny, 500'000},
    {"Huge", Huge, 1'000'000},
    {"HugeToExtendedMax", HugeToExtendedMax, 200'000},
    {"RandomSignificands1", RandomSignificand, 1'100'000},
    {"RandomSignificands2", RandomSignificand, 1'100'000},
    {"RandomSignificands3", RandomSignificand, 1'100'000},
};

void PrintTo(const TRange& range, std::ostream* out) { *out << range.Name; }

class CorrectSineRange : public ::testing::TestWithParam<TRange> {};

TEST_P(CorrectSineRange, RoundsAsMpfrDoes) {
  const TRange& range = GetParam();
  std::seed_seq seed(range.Name, range.Name + std::char_traits<char>::length(range.Name));
  std::mt19937_64 random(seed);
  TReference reference;
  long failures = 0;
  for (long i = 0; i < range.Count; ++i) {
    const TExtendedParts x = range.Make(random);
    const ::testing::AssertionResult same = SameAsMpfr(x, reference);
    if (!same && ++failures <= 10) ADD_FAILURE() << same.message();
  }
  EXPECT_EQ(failures, 0) << "of " << range.Count << " arguments";
}

INSTANTIATE_TEST_SUITE_P(Arguments, CorrectSineRange, ::testing::ValuesIn(Ranges),
                         [](const auto& info) { return std::string(info.param.Name); });

// Arguments built next to rounding boundaries: the 128-bit pass leaves some undecided, and the
// later passes must still round them as MPFR does.
TEST(CorrectSine, HardToRoundArgumentsReachTheLaterPasses) {
  const std::vector<TExtendedParts> arguments = HardToRound();
  ASSERT_GT(arguments.size(), 1000u);
  TReference reference;
  int undecided = 0;
  for (const TExtendedParts& x : arguments) {
    EXPECT_TRUE(SameAsMpfr(x, reference));
    for (const auto function : {correct_sine::TFunction::Sine, correct_sine::TFunction::Cosine}) {
      if (!correct_sine::Pass(function, x, 2)->Rounded) ++undecided;
    }
  }
  EXPECT_GT(undecided, 100);
}

// Every pass, on its own: the value before rounding lies within its stated bound of the true
// one (MPFR at 1400 bits), the bound leaves the pass able to decide, and where it decides it
// rounds as MPFR does.
TEST(CorrectSine, EachPassKeepsWithinItsErrorBound) {
  std::mt19937_64 random(24);
  std::vector<TExtendedParts> arguments = HardToRound();
  for (const TRange& range : Ranges) {
    for (int i = 0; i < 300; ++i) arguments.push_back(range.Make(random));
  }
  TReference reference;
  mpfr_t x, sine, cosine, value, difference;
  mpfr_inits2(1400, x, sine, cosine, value, difference, static_cast<mpfr_ptr>(nullptr));
  mpz_t integer;
  mpz_init(integer);
  for (const TExtendedParts& argument : arguments) {
    const TSineCosineParts expected = reference.Of(argument);
    SetMpfr(x, argument);
    mpfr_sin_cos(sine, cosine, x, MPFR_RNDN);
    for (const int words : {2, 4, 8, 16}) {
      for (const auto function : {correct_sine::TFunction::Sine, correct_sine::TFunction::Cosine}) {
        const bool isSine = function == correct_sine::TFunction::Sine;
        const std::optional<correct_sine::TPassResult> pass =
            correct_sine::Pass(function, argument, words);
        if (!pass) continue;  // tiny: no pass needed
        mpz_import(integer, pass->Mantissa.size(), 1, sizeof(std::uint64_t), 0, 0,
                   pass->Mantissa.data());
        // Units of the last word: 2^(Exponent − 64 · words + 1).
        mpfr_set_z_2exp(value, integer, pass->Exponent - 64 * words + 1, MPFR_RNDN);
        if (pass->Negative) mpfr_neg(value, value, MPFR_RNDN);
        mpfr_sub(difference, value, isSine ? sine : cosine, MPFR_RNDN);
        mpfr_abs(difference, difference, MPFR_RNDN);
        mpfr_mul_2si(difference, difference, -(pass->Exponent - 64 * words + 1), MPFR_RNDN);
        EXPECT_LE(mpfr_cmp_ui_2exp(difference, 1, pass->ErrorBits), 0)
            << "x " << Describe(argument) << ", " << (isSine ? "sine" : "cosine") << " pass of "
            << words << " words, bound 2^" << pass->ErrorBits << " units, error 2^"
            << mpfr_get_exp(difference);
        EXPECT_LT(pass->ErrorBits, 64 * (words - 1) - 40) << "x " << Describe(argument);
        if (pass->Rounded) {
          EXPECT_EQ(*pass->Rounded, isSine ? expected.Sine : expected.Cosine)
              << "x " << Describe(argument) << ", pass of " << words << " words";
        }
      }
    }
  }
  mpz_clear(integer);
  mpfr_clears(x, sine, cosine, value, difference, static_cast<mpfr_ptr>(nullptr));
}

// The stored words are MPFR's 2/π and π/2, truncated: a word typed or generated wrongly would
// show only in a few exponents' reductions.
TEST(CorrectSine, ConstantsAreTheBitsOfTwoOverPiAndPiOverTwo) {
  constexpr int twoOverPiBits = 64 * std::size(correct_sine::TwoOverPiWords);
  constexpr int piOverTwoBits = 64 * std::size(correct_sine::PiOverTwoWords);
  mpfr_t pi, value;
  mpfr_inits2(twoOverPiBits + 128, pi, value, static_cast<mpfr_ptr>(nullptr));
  mpz_t expected, stored;
  mpz_inits(expected, stored, nullptr);
  mpfr_const_pi(pi, MPFR_RNDN);
  mpfr_ui_div(value, 2, pi, MPFR_RNDN);
  mpfr_mul_2si(value, value, twoOverPiBits, MPFR_RNDN);
  mpfr_get_z(expected, value, MPFR_RNDD);
  mpz_import(stored, std::size(correct_sine::TwoOverPiWords), 1, sizeof(std::uint64_t), 0, 0,
             correct_sine::TwoOverPiWords);
  EXPECT_EQ(mpz_cmp(expected, stored), 0);
  mpfr_mul_2si(value, pi, piOverTwoBits - 2, MPFR_RNDN);
  mpfr_get_z(expected, value, MPFR_RNDD);
  mpz_import(stored, std::size(correct_sine::PiOverTwoWords), 1, sizeof(std::uint64_t), 0, 0,
             correct_sine::PiOverTwoWords);
  EXPECT_EQ(mpz_cmp(expected, stored), 0);
  mpz_clears(expected, stored, nullptr);
  mpfr_clears(pi, value, static_cast<mpfr_ptr>(nullptr));
}

TEST(CorrectSine, Edges) {
  const TExtendedParts one{TKind::Finite, false, 0, std::uint64_t(1) << 63};
  const TExtendedParts negativeZero{TKind::Zero, true, 0, 0};
  EXPECT_EQ(SineParts(negativeZero), negativeZero);
  EXPECT_EQ(CosineParts(negativeZero), one);
  EXPECT_EQ(SineParts(TExtendedParts{}), TExtendedParts{});
  for (const TExtendedParts& invalid :
       {TExtendedParts{TKind::Infinite, false, 0, std::uint64_t(1) << 63},
        TExtendedParts{TKind::Infinite, true, 0, std::uint64_t(1) << 63},
        TExtendedParts{TKind::NaN, false, 0, std::uint64_t(3) << 62}}) {
    EXPECT_EQ(SineParts(invalid).Kind, TKind::NaN) << Describe(invalid);
    EXPECT_EQ(CosineParts(invalid).Kind, TKind::NaN) << Describe(invalid);
    EXPECT_EQ(SineCosineParts(invalid).Sine.Kind, TKind::NaN) << Describe(invalid);
  }
  // The smallest and largest magnitudes, and either side of 2^-32, where the tiny arguments'
  // shortcut ends.
  TReference reference;
  for (const TExtendedParts& x : {
           TExtendedParts{TKind::Finite, false, SmallestExtendedExponent, 1},
           TExtendedParts{TKind::Finite, true, SmallestExtendedExponent, ~std::uint64_t(0) >> 1},
           TExtendedParts{TKind::Finite, false, SmallestExtendedExponent, std::uint64_t(1) << 63},
           TExtendedParts{TKind::Finite, false, LargestExtendedExponent, ~std::uint64_t(0)},
           TExtendedParts{TKind::Finite, true, LargestExtendedExponent, std::uint64_t(1) << 63},
           TExtendedParts{TKind::Finite, false, -33, ~std::uint64_t(0)},
           TExtendedParts{TKind::Finite, false, -32, std::uint64_t(1) << 63},
           TExtendedParts{TKind::Finite, false, -32, ~std::uint64_t(0)},
           TExtendedParts{TKind::Finite, false, -2, ~std::uint64_t(0)},
           TExtendedParts{TKind::Finite, false, -1, std::uint64_t(1) << 63},
           PartsOfDouble(2e38),
           PartsOfDouble(-1.7e38),
           // Of all extended values the closest to a multiple of π/2, 2^-76 quarter turns off
           // (engine/MakeSineConstants.cpp, run with --closest-quarter-turn).
           TExtendedParts{TKind::Finite, false, 10531 + 63, 0xf28ab66522546ee1},
       }) {
    EXPECT_TRUE(SameAsMpfr(x, reference));
  }
}

#if LDBL_MANT_DIG == 64
TEST(LongDoubleParts, TakesApartAndPutsTogetherEveryKindOfValue) {
  for (const long double value :
       {0.0L, -0.0L, 1.0L, -2.5L, LDBL_MIN, LDBL_MAX, -LDBL_TRUE_MIN, LDBL_MIN / 3,
        __builtin_infl(), -__builtin_infl(), 3.14159265358979323846264L}) {
    const TExtendedParts parts = PartsOfLongDouble(value);
    const long double back = LongDoubleOfParts(parts);
    EXPECT_EQ(std::memcmp(&back, &value, 10), 0) << Describe(parts);
  }
  const TExtendedParts pi = PartsOfLongDouble(3.14159265358979323846264L);
  EXPECT_EQ(pi, (TExtendedParts{TKind::Finite, false, 1, 0xc90fdaa22168c235}));
  EXPECT_EQ(PartsOfLongDouble(LDBL_TRUE_MIN),
            (TExtendedParts{TKind::Finite, false, SmallestExtendedExponent, 1}));
  const long double nan = LongDoubleOfParts(SineParts(PartsOfLongDouble(__builtin_infl())));
  EXPECT_NE(nan, nan);
  // An unnormal: exponent bits set, the significand's top bit clear.
  long double unnormal = 1.0L;
  unsigned char bytes[sizeof unnormal];
  std::memcpy(bytes, &unnormal, sizeof unnormal);
  bytes[7] = 0x40;
  std::memcpy(&unnormal, bytes, sizeof unnormal);
  EXPECT_EQ(PartsOfLongDouble(unnormal).Kind, TKind::NaN);
}
#endif

}  // namespace
}  // namespace kestrune
