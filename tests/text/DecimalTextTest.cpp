#include "text/DecimalText.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace kestrune {
namespace {

// Worked from each double's exact expansion: a dropped half rounds away from zero, where printf
// takes it to even.
TEST(DecimalText, FixedRoundsTheExactExpansionWithHalvesAwayFromZero) {
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {0.125, 2, "0.13"},  // exactly a half: printf gives 0.12
      {2.675, 2, "2.67"},  // stored as 2.67499999999999982236431605997495353221893310546875
      {2.5, 0, "3"},       // printf gives 2
      {-1.5, 0, "-2"},
      {99.5, 0, "100"},    // the carry runs out of the front
      {-0.0, 3, "0.000"},  // a zero has no sign
      {-0.001, 2, "-0.00"},
      {0.1, 20, "0.10000000000000000555"},
      {std::numeric_limits<double>::infinity(), 2, "inf"},
      {-std::numeric_limits<double>::infinity(), 2, "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), 2, "nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(FixedDecimalText(c.value, c.decimals), c.text) << c.text;
}

TEST(DecimalText, GeneralWritesSignificantDigitsWithoutTheirTrailingZeros) {
  const struct {
    double value;
    int significant;
    const char* text;
  } cases[] = {
      {1.0 / 3, 6, "0.333333"},
      {1e6, 6, "1e+06"},
      {0.0000123456789, 6, "1.23457e-05"},
      {999999.5, 6, "1e+06"},
      {0.0001, 6, "0.0001"},
      {-2.5, 6, "-2.5"},
      {0, 6, "0"},
      {123456, 6, "123456"},
      {0.125, 2, "0.13"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GeneralDecimalText(c.value, c.significant), c.text) << c.text;
  // -3 at extended precision: its magnitude 3 = 0xC000... x 2^-62.
  EXPECT_EQ(GeneralDecimalText(true, TBinaryValue{0xC000000000000000u, -62}, 6), "-3");
}

TEST(DecimalText, CarriesIntoTheLastDigit) {
  const struct {
    const char *before, *after;
    bool out;
  } cases[] = {
      {"1.29", "1.30", false}, {"9.99", "0.00", true}, {"", "", true}, {"08", "09", false}};
  for (const auto& c : cases) {
    std::string digits = c.before;
    EXPECT_EQ(CarryIntoLastDigit(digits), c.out) << c.before;
    EXPECT_EQ(digits, c.after);
  }
}

}  // namespace
}  // namespace kestrune
