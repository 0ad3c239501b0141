// Decimal text to the nearest extended value and the nearest double, against glibc's strtold and
// strtod in the "C" locale: random texts of every form the reader takes, the halfway points
// between neighbouring values and texts a hair to either side of them, and the ends of the ranges.

#include "text/DecimalReading.h"

#include <gtest/gtest.h>

#include <locale.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "engine/ExtendedLayout.h"
#include "text/BigInteger.h"
#include "text/NumberTokens.h"

namespace kestrune {
namespace {

locale_t CLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return locale;
}

TDecimalNumber Decimal(const std::string& text) {
  const TNumberTokens tokens = ReadNumberTokens(text);
  EXPECT_EQ(tokens.Length, text.size()) << text;
  return DecimalNumberOf(tokens);
}

std::string Bits(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return std::to_string(bits);
}

// Reads the text both ways and says where they differ; empty when they agree.
std::string Mismatch(const std::string& text, bool alsoDouble = true) {
  const TDecimalNumber decimal = Decimal(text);
  const TExtendedParts expected = PartsOf(Extended(strtold_l(text.c_str(), nullptr, CLocale())));
  // Through the type, as a reading is used: an infinity's parts carry the type's own significand.
  const TExtendedParts actual = PartsOf(ExtendedOf(NearestExtended(decimal)));
  if (!(actual == expected)) return "extended: " + text.substr(0, 200);
  if (alsoDouble) {
    const double expectedDouble = strtod_l(text.c_str(), nullptr, CLocale());
    const double actualDouble = NearestDouble(decimal);
    if (Bits(actualDouble) != Bits(expectedDouble)) return "double: " + text.substr(0, 200);
  }
  return {};
}

class TTextMaker {
 public:
  explicit TTextMaker(std::uint64_t seed) : random_(seed) {}

  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  std::uint64_t Bits64() { return random_(); }

  std::string Digits(int count) {
    std::string digits;
    for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + Between(0, 9));
    return digits;
  }

  // Any form the reader takes: sign, digits with a point anywhere or none, leading zeros, and an
  // exponent that lands near one, near the ends of the double range or near those of the
  // extended range.
  std::string Text() {
    std::string text;
    const int sign = Between(0, 2);
    if (sign == 1) text += '-';
    if (sign == 2) text += '+';
    const int lengthKind = Between(0, 9);
    const int length = lengthKind < 6   ? Between(1, 20)
                       : lengthKind < 9 ? Between(15, 45)
                                        : Between(40, 120);
    std::string digits =
        std::string(static_cast<std::size_t>(Between(0, 1) * Between(0, 3)), '0') + Digits(length);
    if (Between(0, 2) != 0) {
      digits.insert(digits.begin() + Between(0, static_cast<int>(digits.size())), '.');
    }
    text += digits;
    const int exponentKind = Between(0, 9);
    if (exponentKind >= 3) {
      int exponent = 0;
      if (exponentKind < 6)
        exponent = Between(-30, 30);
      else if (exponentKind == 6)
        exponent = Between(-340, -300);
      else if (exponentKind == 7)
        exponent = Between(290, 320);
      else if (exponentKind == 8)
        exponent = Between(-4990, -4920);
      else
        exponent = Between(4900, 4940);
      text += Between(0, 1) == 0 ? 'e' : 'E';
      if (exponent >= 0 && Between(0, 1) == 0) text += '+';
      text += std::to_string(exponent);
    }
    return text;
  }

 private:
  std::mt19937_64 random_;
};

TEST(DecimalReading, RandomTextsReadAsTheCLibraryReadsThem) {
  TTextMaker maker(20240601);
  int failures = 0;
  for (int i = 0; i < 1'000'000 && failures < 10; ++i) {
    const std::string text = maker.Text();
    const std::string mismatch = Mismatch(text);
    if (!mismatch.empty()) {
      ADD_FAILURE() << mismatch;
      ++failures;
    }
  }
}

// The exact decimal text of Odd · 2^Power.
std::string ExactText(std::uint64_t odd, int power, bool carry) {
  TBigInteger number(odd);
  if (carry) {  // Odd has one bit more than fits in 64: 2^64 + odd
    TBigInteger high(1);
    high.ShiftLeft(64);
    number.Add(high);
  }
  if (power >= 0) {
    number.ShiftLeft(power);
  } else {
    number.MultiplyByPowerOfFive(-power);
  }
  std::string reversed;
  while (!number.IsZero()) reversed += static_cast<char>('0' + number.DivideBy(10));
  std::string digits(reversed.rbegin(), reversed.rend());
  return digits + "e" + std::to_string(power < 0 ? power : 0);
}

// Halfway between two neighbours a tie goes to the even one; a long tail of digits just below or
// just above the halfway point, or one unit away in the 40th digit, decides it the other way.
std::vector<std::string> AroundHalfway(const std::string& exact) {
  const std::size_t e = exact.find('e');
  const std::string digits = exact.substr(0, e);
  const long exponent = std::strtol(exact.c_str() + e + 1, nullptr, 10);
  std::vector<std::string> texts = {exact};
  const auto withExponent = [&](const std::string& kept) {
    return kept + "e" + std::to_string(exponent + static_cast<long>(digits.size() - kept.size()));
  };
  texts.push_back(digits + "0000000000000000000000000000001e" + std::to_string(exponent - 31));
  if (digits.size() > 40) {
    const std::string cut = digits.substr(0, 40);
    texts.push_back(withExponent(cut));
    std::string raised = cut;
    std::size_t i = raised.size();
    while (i > 0 && raised[i - 1] == '9') raised[--i] = '0';
    if (i > 0) {
      ++raised[i - 1];
      texts.push_back(withExponent(raised));
    }
  } else {
    // Just below: one less in the last place, then a long run of nines.
    std::string below = digits;
    std::size_t i = below.size();
    while (i > 0 && below[i - 1] == '0') below[--i] = '9';
    if (i > 0) {
      --below[i - 1];
      texts.push_back(below + "9999999999999999999999999999999e" + std::to_string(exponent - 31));
    }
  }
  return texts;
}

TEST(DecimalReading, HalfwayPointsAndTheirNeighboursRoundAsTheCLibraryRoundsThem) {
  TTextMaker maker(7);
  int failures = 0;
  const auto check = [&](const std::string& text, bool alsoDouble) {
    const std::string mismatch = Mismatch(text, alsoDouble);
    if (!mismatch.empty() && failures++ < 10) ADD_FAILURE() << mismatch;
  };
  for (int i = 0; i < 10'000; ++i) {
    // Between two extended values: 2m + 1 halves of the last place, m with its top bit set.
    const std::uint64_t m = maker.Bits64() | std::uint64_t{1} << 63;
    const int power = i % 100 == 0   ? maker.Between(-16446, -16300)
                      : i % 100 == 1 ? maker.Between(16300, 16319)
                                     : maker.Between(-300, 300);
    for (const std::string& text : AroundHalfway(ExactText(m << 1 | 1, power, true)))
      check(text, false);
    // Between two doubles: 2m + 1 with m of 53 bits.
    const std::uint64_t d = (maker.Bits64() >> 11) | std::uint64_t{1} << 52;
    const int doublePower = i % 100 == 0   ? maker.Between(-1075, -1000)
                            : i % 100 == 1 ? maker.Between(960, 970)
                                           : maker.Between(-200, 200);
    for (const std::string& text : AroundHalfway(ExactText(d << 1 | 1, doublePower, false)))
      check(text, true);
  }
}

TEST(DecimalReading, EndsOfTheRanges) {
  // The smallest subnormal extended value is 2^-16445; half of it is the tie that reads as zero.
  const std::string smallest = ExactText(1, -16445, false);
  const std::string halfSmallest = ExactText(1, -16446, false);
  // The largest extended value, and the halfway point beyond it, from which on a text is infinite.
  const std::string largest = ExactText(~std::uint64_t{0}, 16384 - 64, false);
  const std::string beyondLargest = ExactText((~std::uint64_t{0}) << 1 | 1, 16384 - 65, false);
  // The largest subnormal rounds up into the normal range.
  const std::string topSubnormal =
      ExactText(((std::uint64_t{1} << 63) - 1) << 1 | 1, -16446, false);
  for (const std::string& exact : {smallest, halfSmallest, largest, beyondLargest, topSubnormal}) {
    for (const std::string& text : AroundHalfway(exact)) {
      const std::string mismatch = Mismatch(text);
      EXPECT_TRUE(mismatch.empty()) << mismatch;
    }
  }
  for (const std::string& text :
       {std::string("0"), std::string("-0.000e-99999"), std::string("1e99999999999999999999999999"),
        std::string("-1e-99999999999999999999999999"), std::string("0.0000001e+4939"),
        std::string("100000000000000000000000000e-4978"), std::string(20000, '9') + "e-24950",
        "0." + std::string(30000, '0') + "3645199531882474602e+26000",
        std::string("1.18973149535723176502e4932"), std::string("1.18973149535723176508e4932"),
        std::string("1.7976931348623158e308"), std::string("1.7976931348623159e308"),
        std::string("2.4703282292062327e-324"), std::string("2.4703282292062328e-324")}) {
    const std::string mismatch = Mismatch(text);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
  }
}

}  // namespace
}  // namespace kestrune
