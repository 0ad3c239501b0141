// The shortest text of a double and of an extended value, against std::to_chars byte for byte,
// and read back to the very same value.

#include "text/ShortestText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "engine/ExtendedLayout.h"
#include "text/DecimalReading.h"
#include "text/NumberTokens.h"

namespace kestrune {
namespace {

// Runs a fixed list of edge values and then a long seeded random stream through a check lambda in
// each of two tests. Doubles are built from raw bit patterns, extended values from sign, exponent
// and significand. Each check takes its reference text from Expected; the extended one also parses
// the written text through Decimal and compares the nearest value's parts with the original.
// Mismatches are non-fatal and counted, so one run shows several.
template <typename Value>
std::string Expected(Value value) {
  // Without a format, to_chars picks the shorter of fixed and scientific notation, so even 1e4932L
  // needs few characters.
  char text[128];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end);
}

double DoubleOf(std::uint64_t bits) {
  double value;
  // Copying the bytes keeps the exact pattern, including subnormals, infinities and NaNs, without
  // breaking the aliasing rules.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

TDecimalNumber Decimal(const std::string& text) { return DecimalNumberOf(ReadNumberTokens(text)); }

TEST(ShortestText, OfDoublesAsToCharsWritesThem) {
  // The fixed seed gives the same sequence on every run, so a failure can be reproduced.
  std::mt19937_64 random(42);
  int failures = 0;
  const auto check = [&](double value) {
    const std::string expected = Expected(value);
    const std::string actual = ShortestText(value);
    // The counter moves only on a mismatch, because && stops first when the texts agree; after ten
    // reports the rest stay quiet.
    if (actual != expected && failures++ < 10)
      ADD_FAILURE() << "expected " << expected << ", wrote " << actual;
  };
  for (const double value : {0.0,
                             -0.0,
                             1.0,
                             -1.5,
                             0.1,
                             0.3,
                             2.0 / 3,
                             1e22,
                             1e23,
                             123456789012345680000.0,
                             12345678901234567890.0,
                             std::pow(2.0, 70),
                             1e15,
                             1e16,
                             0.001,
                             0.0001,
                             5e-324,
                             1e-323,
                             2.2250738585072014e-308,
                             2.2250738585072009e-308,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             9007199254740993.0,
                             1e21,
                             1e-5,
                             123e15})
    check(value);
  for (int i = 0; i < 1'000'000; ++i) {
    const std::uint64_t bits = random();
    check(DoubleOf(bits));
    // Values a user types: a few digits and a modest power of ten.
    if (i % 4 == 0) {
      // The digits run from 0 to 99999 and the power from -8 to 7: 12345 with top four bits of 6
      // gives 12345 * 10^-2, about 123.45.
      const double typed =
          static_cast<double>(bits % 100000) * std::pow(10.0, static_cast<int>(bits >> 60) - 8);
      check(typed);
    }
  }
}

TEST(ShortestText, OfExtendedValuesAsToCharsWritesThemAndReadsBack) {
  std::mt19937_64 random(4932);
  int failures = 0;
  const auto check = [&](const TExtendedParts& parts) {
    const std::string expected = Expected(static_cast<long double>(ExtendedOf(parts)));
    const std::string actual = ShortestText(parts);
    if (actual != expected && failures++ < 10)
      ADD_FAILURE() << "expected " << expected << ", wrote " << actual;
    // Only finite values are read back, and these reports share the limit of ten with the text
    // mismatches.
    if (parts.Kind == TExtendedParts::TKind::Finite &&
        !(NearestExtended(Decimal(actual)) == parts) && failures++ < 10)
      ADD_FAILURE() << actual << " does not read back";
  };
  for (const long double value :
       {0.0L, -0.0L, 0.1L, 1e400L, -1e-400L, 12345678901234567890.0L, 1e4932L,
        std::numeric_limits<long double>::max(), std::numeric_limits<long double>::min(),
        std::numeric_limits<long double>::denorm_min(),
        std::numeric_limits<long double>::infinity(), std::numeric_limits<long double>::quiet_NaN(),
        0x1p-16382L, 0x1p+16383L, 3.0L, 1e-4945L})
    check(PartsOf(Extended(value)));
  for (int i = 0; i < 100'000; ++i) {
    TExtendedParts parts;
    parts.Kind = TExtendedParts::TKind::Finite;
    parts.Negative = (random() & 1) != 0;
    const std::uint64_t bits = random();
    // Most near one, as the program's numbers are; some anywhere in the range; some subnormal;
    // some powers of two, where the neighbour below is nearer.
    const int kind = static_cast<int>(random() % 10);
    // Bit 63 is the explicit leading bit of a normalised significand; kind 9 sets it alone, which
    // makes a power of two.
    parts.Significand = kind == 9 ? std::uint64_t{1} << 63 : bits | std::uint64_t{1} << 63;
    // Kinds 0 to 5 get exponents from -200 to 199; the others start from the smallest exponent and
    // go up by 0 to 32765.
    parts.Exponent = kind < 6 ? static_cast<int>(random() % 400) - 200
                              : static_cast<int>(random() % 32766) + SmallestExtendedExponent;
    if (kind == 8) {
      parts.Exponent = SmallestExtendedExponent;
      // The shift varies the number of leading zeros; a result below 2^63 at the smallest exponent
      // is subnormal.
      parts.Significand = bits >> (random() % 64);
      // A large shift can drop every set bit, as 5 >> 3 does, and zero is not a case meant for
      // this loop.
      if (parts.Significand == 0) continue;
    }
    check(parts);
  }
}

}  // namespace
}  // namespace kestrune
