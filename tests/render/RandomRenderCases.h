#pragma once

// Seeded random command lines for kestrune-render, from the initial entries to the extremes: tiny
// and huge numbers, numbers beyond the double range and beyond the 6-byte real that fi and psi are
// rounded to, equal limits, reversed ranges, ranges too small to advance, quarter turns and the
// angles next to them, in every text form the number reader accepts, on pictures of many sizes.
// The random runs of the renderer and the comparison of the WebAssembly build with it draw the
// same cases.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/Extended.h"
#include "plot/RunEntries.h"

namespace kestrune::testing::random_cases {

inline constexpr std::size_t EntryCount = RunEntryTable.size();

// A seeded source of choices. Only the raw output of the Mersenne twister is used, which the
// standard fixes, so a seed gives the same cases everywhere.
class TRandom {
 public:
  explicit TRandom(std::uint64_t seed) : engine_(seed) {}

  // 0 to count - 1.
  std::uint64_t Below(std::uint64_t count) { return engine_() % count; }
  bool Percent(int percent) { return Below(100) < static_cast<std::uint64_t>(percent); }
  template <typename T, std::size_t N>
  const T& Pick(const std::array<T, N>& items) {
    return items[Below(N)];
  }
  std::string Digits(int count, bool leadingNonZero) {
    std::string digits;
    for (int i = 0; i < count; ++i)
      digits += static_cast<char>('0' + (i == 0 && leadingNonZero ? 1 + Below(9) : Below(10)));
    return digits;
  }

 private:
  std::mt19937_64 engine_;
};

// A decimal number: its significant digits times ten to the power of `exponent`.
struct TDecimal {
  bool negative = false;
  std::string digits = "0";
  int exponent = 0;
};

// Writes the number in one of the forms the number reader accepts: leading spaces, an explicit
// plus, leading zeros, a trailing or a leading point, an exponent with E or e, with or without its
// sign and with leading zeros.
inline std::string Write(const TDecimal& number, TRandom& random) {
  std::string text(random.Percent(15) ? 1 + random.Below(3) : 0, ' ');
  if (number.negative) {
    text += '-';
  } else if (random.Percent(15)) {
    text += '+';
  }
  if (random.Percent(10)) text += std::string(1 + random.Below(3), '0');

  const int length = static_cast<int>(number.digits.size());
  const bool scientific = std::abs(number.exponent) > 400 ? random.Percent(90) : random.Percent(35);
  if (!scientific) {
    if (number.exponent >= 0) {
      text += number.digits + std::string(number.exponent, '0');
      if (random.Percent(15)) text += random.Percent(50) ? "." : ".000";
    } else if (length > -number.exponent) {
      text += number.digits.substr(0, length + number.exponent) + '.' +
              number.digits.substr(length + number.exponent);
    } else {
      text += random.Percent(50) ? "0." : ".";
      text += std::string(-number.exponent - length, '0') + number.digits;
    }
    return text;
  }

  // d.ddd with the exponent moved, or all digits with the exponent as it is.
  int exponent = number.exponent;
  if (length > 1 && random.Percent(60)) {
    text += number.digits.substr(0, 1) + '.' + number.digits.substr(1);
    exponent += length - 1;
  } else {
    text += number.digits;
    if (random.Percent(15)) text += '.';
  }
  text += random.Percent(50) ? 'e' : 'E';
  if (exponent < 0) {
    text += '-';
  } else if (random.Percent(30)) {
    text += '+';
  }
  if (random.Percent(15)) text += "00";
  text += std::to_string(std::abs(exponent));
  return text;
}

enum class TNumberKind { Ordinary, Tiny, Huge, Boundary, QuarterTurn, KnifeEdgeBeta };

// Texts at the borders of the ranges: zero in its odd forms, the largest and smallest doubles and
// what lies just beyond them, the 6-byte real's largest and smallest magnitudes, and the smallest
// vertical angle whose axis intercept still fits in a double.
inline constexpr std::array<const char*, 24> BoundaryTexts{"0",
                                                           "-0",
                                                           ".",
                                                           "-.",
                                                           "e5",
                                                           "-E-7",
                                                           "+.e3",
                                                           "0.",
                                                           "1.7976931348623157e308",
                                                           "1.7976931348623158e308",
                                                           "-1.797693134862315807e308",
                                                           "1.7976931348623159e308",
                                                           "4.9406564584124654e-324",
                                                           "2.4703282292062328e-324",
                                                           "2.4703282292062327e-324",
                                                           "1.7014118346046923e38",
                                                           "1.70141183460469231732e38",
                                                           "-1.7014118346046924e38",
                                                           "2.9387358770557188e-39",
                                                           "1.4693679385278594e-39",
                                                           "3.2e-307",
                                                           "3.3e-307",
                                                           "1.18973149535723176502e4932",
                                                           "3.64519953188247460253e-4951"};

// An ordinary value for an entry, with a few decimals.
inline TDecimal Ordinary(std::string_view option, TRandom& random) {
  // The range of each entry's ordinary values, in hundredths.
  static const std::map<std::string_view, std::pair<int, int>> ranges{
      {"--alfa", {-40000, 80000}}, {"--beta", {-10000, 10000}}, {"--x1", {-1000, -50}},
      {"--x2", {50, 1000}},        {"--y1", {-1000, -50}},      {"--y2", {50, 1000}},
      {"--fi1", {-100, 100}},      {"--fi2", {500, 700}},       {"--psi1", {-200, 0}},
      {"--psi2", {0, 200}}};
  const auto [low, high] = ranges.at(option);
  const std::int64_t hundredths = low + static_cast<std::int64_t>(random.Below(high - low + 1));
  TDecimal number;
  number.negative = hundredths < 0;
  number.digits = std::to_string(std::abs(hundredths));
  number.exponent = -2;
  return number;
}

// turn ± mantissa · 10^-places, written out as a decimal.
inline TDecimal NextToTurn(int turn, int mantissa, int places, bool above) {
  std::int64_t scaled = turn;
  for (int i = 0; i < places; ++i) scaled *= 10;
  scaled += above ? mantissa : -mantissa;
  TDecimal number;
  number.negative = scaled < 0;
  number.digits = std::to_string(scaled < 0 ? -scaled : scaled);
  number.exponent = -places;
  return number;
}

inline std::string NumberText(TNumberKind kind, std::string_view option, TRandom& random) {
  switch (kind) {
    case TNumberKind::Ordinary:
      return Write(Ordinary(option, random), random);
    case TNumberKind::Tiny:
    case TNumberKind::Huge: {
      // Powers of ten around the ends of the double's range, the extended range and the 6-byte
      // real's, with up to 20 significant digits.
      static constexpr std::array<int, 19> tiny{-5,    -30,   -38,   -39,   -40,  -300, -307,
                                                -308,  -310,  -320,  -323,  -324, -325, -400,
                                                -4930, -4950, -4951, -4952, -5000};
      static constexpr std::array<int, 15> huge{5,   10,  37,  38,   39,   100,  300, 307,
                                                308, 309, 400, 4931, 4932, 4933, 5000};
      TDecimal number;
      number.negative = random.Percent(40);
      number.digits = random.Digits(1 + static_cast<int>(random.Below(20)), true);
      const int magnitude = kind == TNumberKind::Tiny ? random.Pick(tiny) : random.Pick(huge);
      number.exponent = magnitude - static_cast<int>(number.digits.size()) + 1;
      return Write(number, random);
    }
    case TNumberKind::Boundary:
      return random.Pick(BoundaryTexts);
    case TNumberKind::QuarterTurn: {
      // A multiple of 90 degrees, exactly or next to it: within about 1e-7 degrees the run can
      // still fault, and 1e-14 is about the spacing of the doubles near 90.
      static constexpr std::array<int, 9> turns{0, 90, 180, 270, 360, -90, -180, 450, 720};
      static constexpr std::array<std::pair<int, int>, 8> offsets{
          {{0, 0}, {1, 7}, {5, 7}, {1, 8}, {1, 10}, {1, 13}, {2, 14}, {1, 15}}};
      const int turn = random.Pick(turns);
      const auto [mantissa, places] = random.Pick(offsets);
      if (mantissa == 0) return Write(NextToTurn(turn, 0, 0, true), random);
      return Write(NextToTurn(turn, mantissa, places, random.Percent(50)), random);
    }
    case TNumberKind::KnifeEdgeBeta:
      return std::to_string(1 + random.Below(89));
  }
  return "0";
}

inline constexpr std::size_t IndexOf(Extended TRunEntries::*field) {
  std::size_t i = 0;
  while (i < EntryCount && RunEntryTable[i].Field != field) ++i;
  return i;
}

inline constexpr std::size_t AlfaIndex = IndexOf(&TRunEntries::Alfa),
                             BetaIndex = IndexOf(&TRunEntries::Beta);
// The limits that come in pairs, lower and upper: the window's and the parameters'.
inline constexpr std::array<std::pair<std::size_t, std::size_t>, 4> LimitPairs{{
    {IndexOf(&TRunEntries::X1), IndexOf(&TRunEntries::X2)},
    {IndexOf(&TRunEntries::Y1), IndexOf(&TRunEntries::Y2)},
    {IndexOf(&TRunEntries::Fi1), IndexOf(&TRunEntries::Fi2)},
    {IndexOf(&TRunEntries::Psi1), IndexOf(&TRunEntries::Psi2)},
}};

struct TCase {
  std::vector<std::string> options;           // without -o
  std::array<std::string, EntryCount> texts;  // as given, or the initial text when left out
  int width = 500, height = 500;
  bool ppm = false;
};

// One case. How extreme it is varies: 30 % of the cases keep to ordinary numbers, 35 % put one or
// two of the entries at an extreme, 20 % about a third of them and 15 % most of them. Some cases
// then tie, swap or nearly tie the limits of a pair.
inline TCase MakeCase(TRandom& random) {
  TCase result;
  std::array<bool, EntryCount> given{}, extreme{};
  const std::uint64_t level = random.Below(20);
  if (level >= 17) {
    for (bool& entry : extreme) entry = random.Percent(75);
  } else if (level >= 13) {
    for (bool& entry : extreme) entry = random.Percent(33);
  } else if (level >= 6) {
    for (std::uint64_t i = 0, count = 1 + random.Below(2); i < count; ++i)
      extreme[random.Below(EntryCount)] = true;
  }

  for (std::size_t i = 0; i < EntryCount; ++i) {
    result.texts[i] = RunEntryTable[i].InitialText;
    TNumberKind kind = TNumberKind::Ordinary;
    if (extreme[i]) {
      static constexpr std::array<TNumberKind, 4> kinds{
          TNumberKind::Tiny, TNumberKind::Huge, TNumberKind::Boundary, TNumberKind::QuarterTurn};
      kind = random.Pick(kinds);
      if (kind == TNumberKind::QuarterTurn && i != AlfaIndex && i != BetaIndex)
        kind = TNumberKind::Boundary;
    } else if (random.Percent(30)) {
      continue;  // left out
    }
    result.texts[i] = NumberText(kind, RunEntryTable[i].Option, random);
    given[i] = true;
  }
  // Alfa at exactly 90 with an integer Beta: some of these fault, the others draw.
  if (random.Percent(6)) {
    result.texts[AlfaIndex] = "90";
    result.texts[BetaIndex] =
        NumberText(TNumberKind::KnifeEdgeBeta, RunEntryTable[BetaIndex].Option, random);
    given[AlfaIndex] = given[BetaIndex] = true;
  }

  for (const auto& [lower, upper] : LimitPairs) {
    const std::uint64_t choice = random.Below(100);
    if (choice < 6) {
      result.texts[upper] = result.texts[lower];
    } else if (choice < 12) {
      std::swap(result.texts[lower], result.texts[upper]);
    } else if (choice < 16) {
      // 1 and 1 + 10^-places: a range whose step is too small to move the running value, or
      // just large enough.
      static constexpr std::array<int, 5> places{13, 15, 16, 17, 300};
      const int place = random.Pick(places);
      std::string digits(place + 1, '0');
      digits.front() = digits.back() = '1';
      result.texts[lower] = Write(TDecimal{false, "1", 0}, random);
      result.texts[upper] = Write(TDecimal{false, digits, -place}, random);
    } else {
      continue;
    }
    given[lower] = given[upper] = true;
  }

  for (std::size_t i = 0; i < EntryCount; ++i)
    if (given[i])
      result.options.insert(result.options.end(), {RunEntryTable[i].Option, result.texts[i]});

  const std::uint64_t size = random.Below(100);
  if (size < 50) {
    static constexpr std::array<std::pair<int, int>, 8> odd{
        {{1, 1}, {1, 500}, {500, 1}, {2, 2}, {3, 1000}, {16384, 1}, {1, 16384}, {16384, 3}}};
    if (size < 8) {
      std::tie(result.width, result.height) = random.Pick(odd);
    } else {
      result.width = 1 + static_cast<int>(random.Below(800));
      result.height = 1 + static_cast<int>(random.Below(800));
    }
    result.options.insert(result.options.end(), {"--size", std::to_string(result.width) + "x" +
                                                               std::to_string(result.height)});
  }
  result.ppm = random.Percent(25);
  return result;
}

// Case `index` of a seed. Each case has a seed of its own, so that one case can be drawn again
// without the others.
inline TCase CaseOf(std::uint64_t seed, std::uint64_t index) {
  TRandom random(seed * 1000003 + index);
  return MakeCase(random);
}

}  // namespace kestrune::testing::random_cases
