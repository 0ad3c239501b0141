/*
 * Checks how text becomes an Extended number and how that number is then narrowed to a double. Two
 * tables of rows drive two parameterized tests: the first looks at all that ReadNumber reports,
 * the second passes only the value it read on to StoreReal. Between them they show that 1e400 is a
 * valid reading and becomes an overflow fault only when it is stored. The rows are compared for
 * exact equality, with no tolerance.
 */
#include "text/NumberReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "engine/ArithmeticFault.h"
#include "engine/Extended.h"

namespace kestrune {
namespace {

// The error position counts from 1 and is 0 for a valid text. Otherwise it is one more than the
// length of the longest valid prefix: "5e5e5" is good up to "5e5", three characters, so the
// position is 4 and the value 500000. With no valid prefix it is 1, also for a text of spaces
// only.
struct TReadingRow {
  const char* name;
  const char* text;
  bool valid;
  Extended value;
  std::size_t errorPosition;
};

// GoogleTest finds this through the row's namespace and uses it to show the parameter; without it
// a failure would list the raw bytes of the struct.
void PrintTo(const TReadingRow& row, std::ostream* out) { *out << '"' << row.text << '"'; }

class Texts : public ::testing::TestWithParam<TReadingRow> {};

TEST_P(Texts, ReadAsTheirLongestValidPrefix) {
  const TReadingRow& row = GetParam();
  const TNumberReading reading = ReadNumber(row.text);
  EXPECT_EQ(reading.Valid, row.valid);
  EXPECT_EQ(reading.Value, row.value);
  // Negative zero equals zero, so the comparison of values can't tell them apart. The row "-."
  // expects -0.0 and needs this check of the sign.
  EXPECT_EQ(SignBit(reading.Value), SignBit(row.value));
  EXPECT_EQ(reading.ErrorPosition, row.errorPosition);
}

constexpr Extended Infinity = std::numeric_limits<Extended>::infinity();

// The L suffix matters in the expected values. A plain 0.1 would be rounded to a double first and
// then differ from the reading, and a plain 1e400 does not fit a double at all.
INSTANTIATE_TEST_SUITE_P(
    NumberReader, Texts,
    ::testing::Values(
        // Valid numbers.
        TReadingRow{"Integer", "30", true, 30, 0}, TReadingRow{"Decimal", "6.28", true, 6.28L, 0},
        TReadingRow{"Negative", "-3.5", true, -3.5L, 0},
        TReadingRow{"ExplicitPlus", "+1.57", true, 1.57L, 0},
        TReadingRow{"LeadingSpace", " 2", true, 2, 0},
        TReadingRow{"LeadingSpacesThenSign", "   -2", true, -2, 0},
        TReadingRow{"TrailingPoint", "2.", true, 2, 0},
        TReadingRow{"LeadingPoint", ".5", true, 0.5L, 0},
        TReadingRow{"Exponent", "1e1", true, 10, 0},
        TReadingRow{"SignedCapitalExponent", "-1E-1", true, -0.1L, 0},
        TReadingRow{"PlusExponent", "2.5e+2", true, 250, 0},
        TReadingRow{"LonePoint", ".", true, 0, 0},
        TReadingRow{"ExponentWithoutMantissa", "e5", true, 0, 0},
        TReadingRow{"SignAndPointOnly", "-.", true, -0.0L, 0},
        TReadingRow{"LeadingZeros", "007", true, 7, 0},
        // Read at a 64-bit significand, not as a double.
        TReadingRow{"Tenth", "0.1", true, 0.1L, 0},
        // Beyond the double range, but not beyond the 64-bit-significand one.
        TReadingRow{"BeyondDoubleRange", "1e400", true, 1e400L, 0},
        TReadingRow{"NegativeBeyondDoubleRange", "-1e400", true, -1e400L, 0},
        TReadingRow{"BeyondEveryRange", "1e5000", true, Infinity, 0},
        TReadingRow{"TooSmallForAnyRange", "1e-5000", true, 0, 0},
        // Not valid: the value is that of the longest valid prefix, or 0.
        TReadingRow{"Empty", "", false, 0, 1}, TReadingRow{"SpacesOnly", "   ", false, 0, 1},
        TReadingRow{"SignOnly", "-", false, 0, 1}, TReadingRow{"TrailingSpace", "2 ", false, 2, 2},
        TReadingRow{"DecimalComma", "2,5", false, 2, 2},
        TReadingRow{"TrailingLetter", "12.5x", false, 12.5L, 5},
        TReadingRow{"LetterInTheMiddle", "1x2", false, 1, 2},
        TReadingRow{"SecondPoint", "1.2.3", false, 1.2L, 4},
        TReadingRow{"ExponentWithoutDigits", "1e", false, 1, 2},
        TReadingRow{"ExponentSignWithoutDigits", "-4E+", false, -4, 3},
        TReadingRow{"LoneExponentLetter", "e", false, 0, 1},
        TReadingRow{"DoubleSign", "--1", false, 0, 1},
        TReadingRow{"SpaceAfterSign", "- 1", false, 0, 1}, TReadingRow{"Tab", "\t2", false, 0, 1},
        TReadingRow{"Hexadecimal", "0x10", false, 0, 2},
        TReadingRow{"Infinity", "inf", false, 0, 1},
        TReadingRow{"SecondExponent", "5e5e5", false, 500000, 4}),
    [](const auto& info) { return std::string(info.param.name); });

struct TStoreRow {
  const char* name;
  const char* text;
  std::optional<double> stored;  // empty: storing overflows
};

void PrintTo(const TStoreRow& row, std::ostream* out) { *out << '"' << row.text << '"'; }

class StoringIntoADouble : public ::testing::TestWithParam<TStoreRow> {};

// The number is only rounded to a double where a field stores it, and that is where a value out
// of the double range overflows.
TEST_P(StoringIntoADouble, OverflowsOnlyBeyondTheDoubleRange) {
  const TStoreRow& row = GetParam();
  // The value is used without a look at Valid, so a mistyped text in a row would be tested as the
  // value of its prefix.
  const Extended value = ReadNumber(row.text).Value;
  if (row.stored) {
    EXPECT_EQ(StoreReal(value), *row.stored);
  } else {
    // The fault is caught by hand because both its kind and its message are checked. If StoreReal
    // returns normally, the failure after it is recorded.
    try {
      StoreReal(value);
      ADD_FAILURE() << "no fault";
    } catch (const ArithmeticFault& fault) {
      EXPECT_EQ(fault.Kind(), FaultKind::Overflow);
      EXPECT_STREQ(fault.what(), "Floating point overflow");
    }
  }
}

// The two rows at the edge lie on either side of the halfway point above the largest double, about
// 1.79769313486231581e308. The text ending in 8158 is below it and rounds down to the largest
// double; the one ending in 8159 is above it and overflows.
INSTANTIATE_TEST_SUITE_P(
    NumberReader, StoringIntoADouble,
    ::testing::Values(TStoreRow{"Ordinary", "-1.57", -1.57},
                      TStoreRow{"RoundsDownToTheLargestDouble", "1.7976931348623158e308",
                                std::numeric_limits<double>::max()},
                      TStoreRow{"JustBeyondTheLargestDouble", "1.7976931348623159e308",
                                std::nullopt},
                      TStoreRow{"BeyondDoubleRange", "1e400", std::nullopt},
                      TStoreRow{"NegativeBeyondDoubleRange", "-1e400", std::nullopt},
                      TStoreRow{"BeyondEveryRange", "1e5000", std::nullopt},
                      // Underflow is not a fault.
                      TStoreRow{"BelowTheSmallestDouble", "1e-400", 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrune
