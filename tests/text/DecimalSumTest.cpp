// Stepping a box's number in decimal: the text a user would have typed for the sum, with no
// binary error.

#include "text/DecimalSum.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kestrune {
namespace {

// Each row expects first + count · step, so a negative count steps down: 2.5 with a step of 5
// taken -1 times gives -2.5.
struct TSumCase {
  const char* name;
  const char* first;
  const char* step;
  long long count;
  const char* sum;  // nullptr: no exact sum
};

class DecimalSum : public ::testing::TestWithParam<TSumCase> {};

TEST_P(DecimalSum, StepsInDecimal) {
  const TSumCase& c = GetParam();
  const std::optional<TDecimal> first = ReadDecimal(c.first);
  const std::optional<TDecimal> step = ReadDecimal(c.step);
  // Both texts must have been read before the optionals are dereferenced below; ASSERT leaves the
  // test here if one was not.
  ASSERT_TRUE(first && step);
  const std::optional<TDecimal> sum = AddDecimals(*first, *step, c.count);
  // A null sum has to be dealt with before the text comparison, which needs a real C string.
  if (c.sum == nullptr) {
    EXPECT_FALSE(sum.has_value());
    return;
  }
  ASSERT_TRUE(sum.has_value());
  EXPECT_EQ(DecimalText(*sum), c.sum);
}

// The lone point reads as 0, so three steps of 5 give 15. Zeros at the end of a fraction are
// dropped: 30.000 + 5.0 is written 35. The sum of 1e30 and 1e-10 would need 41 digits, 31 before
// the point and 10 after, so it has no exact result.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecimalSum,
    ::testing::Values(TSumCase{"whole", "30", "5", 1, "35"}, TSumCase{"down", "20", "5", -1, "15"},
                      TSumCase{"tenths", "0.1", "5", 1, "5.1"},
                      TSumCase{"many tenths", "0", "0.1", 10, "1"},
                      TSumCase{"across zero", "2.5", "5", -1, "-2.5"},
                      TSumCase{"to zero", "5", "5", -1, "0"},
                      TSumCase{"exponent forms", "-1E-1", "1e1", 1, "9.9"},
                      TSumCase{"reader's forms", " +.5", "2.", 1, "2.5"},
                      TSumCase{"lone point", ".", "5", 3, "15"},
                      TSumCase{"trailing zeros", "30.000", "5.0", 1, "35"},
                      TSumCase{"72 steps", "0", "5", 71, "355"},
                      TSumCase{"small", "0.000001", "0.000002", 1, "0.000003"},
                      TSumCase{"too many digits", "1e30", "1e-10", 1, nullptr}),
    [](const ::testing::TestParamInfo<TSumCase>& info) {
      // GoogleTest takes only letters, digits and underscores in a test name, so "reader's forms"
      // becomes reader_s_forms.
      std::string name = info.param.name;
      for (char& c : name)
        if (c == ' ' || c == '\'') c = '_';
      return name;
    });

TEST(DecimalSum, TakesOnlyWhatTheReaderTakes) {
  for (const char* text : {"", "2 ", "2,5", "abc", "1e", "--1"})
    EXPECT_FALSE(ReadDecimal(text).has_value()) << text;
  // This text and the next are well-formed numbers and are still refused, one for its exponent,
  // the other for its 37 digits.
  EXPECT_FALSE(ReadDecimal("1e100000").has_value());
  EXPECT_FALSE(ReadDecimal("1234567890123456789012345678901234567").has_value());
}

}  // namespace
}  // namespace kestrune
