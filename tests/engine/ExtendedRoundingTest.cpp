/*
 * Checks the engine's conversion of an extended value to a 32-bit integer against a slower
 * reference that rounds first and checks the range afterwards. Both sides are brought to one form,
 * an optional integer that is empty when the value has no 32-bit result, so a single equality
 * covers results and faults alike. The inputs are chosen ties and borders, then seeded random
 * values, then ties under the other rounding modes.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>

#include "engine/Extended.h"

namespace kestrune {
namespace {

// The plain definition: nearbyint, then a range check on the rounded value.
std::optional<std::int32_t> PlainRound(Extended value) {
  const long double rounded = std::nearbyint(static_cast<long double>(value));
  // The negated test also catches NaN, for which both comparisons are false. Checking after
  // rounding matters at the borders: in round-to-nearest, 2147483647.25 becomes 2147483647 and
  // fits, while 2147483647.5 goes to the even 2147483648 and does not.
  if (!(rounded >= -2147483648.0L && rounded <= 2147483647.0L)) return std::nullopt;
  return static_cast<std::int32_t>(rounded);
}

std::optional<std::int32_t> Round(Extended value) {
  try {
    return RoundToInt32(value);
  } catch (const ArithmeticFault& fault) {
    // A fault of another kind fails the test here, even where the reference is empty too.
    EXPECT_EQ(fault.Kind(), FaultKind::InvalidOperation);
    return std::nullopt;
  }
}

TEST(RoundToInt32, AgreesWithNearbyintAtTiesAndBorders) {
  const Extended top = 2147483647.0L, bottom = -2147483648.0L;
  const Extended infinity = std::numeric_limits<Extended>::infinity();
  const Extended cases[] = {0.0L,
                            -0.0L,
                            0.5L,
                            -0.5L,
                            1.5L,
                            2.5L,
                            -2.5L,
                            12.5L,
                            13.5L,
                            0.49999999999999999995L,
                            top,
                            top + 0.25L,
                            top + 0.5L,
                            top + 0.75L,
                            top + 1,
                            top + 1.5L,
                            top + 2,
                            bottom,
                            bottom - 0.25L,
                            bottom - 0.5L,
                            bottom - 0.75L,
                            bottom - 1,
                            bottom - 1.5L,
                            bottom - 2,
                            0x1p62L,
                            -0x1p63L,
                            0x1p64L,
                            1e300L,
                            -1e4000L,
                            infinity,
                            -infinity,
                            std::numeric_limits<Extended>::quiet_NaN(),
                            std::numeric_limits<Extended>::denorm_min()};
  for (const Extended value : cases)
    EXPECT_EQ(Round(value), PlainRound(value)) << static_cast<double>(value);
}

TEST(RoundToInt32, AgreesWithNearbyintOnRandomValues) {
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> pixel(-3e9, 3e9);
  // Odd i takes any double, i % 4 == 0 an exact half and i % 4 == 2 a whole number. The range
  // passes 2^31 on both sides, so some values must fault.
  for (int i = 0; i < 200000; ++i) {
    // Halves and near-halves are where rounding choices show.
    const Extended value =
        i % 2 ? Extended(pixel(random)) : Extended(std::floor(pixel(random))) + 0.5 * (i % 4 == 0);
    ASSERT_EQ(Round(value), PlainRound(value)) << static_cast<double>(value);
  }
}

TEST(RoundToInt32, FollowsTheRoundingMode) {
  // Nothing in the programs sets the rounding mode: they run in round-to-nearest, the mode every
  // process starts in. Should something change it, both still agree.
  if (KESTRUNE_PORTABLE_EXTENDED) GTEST_SKIP() << "the software rounding ignores the mode";
  // The mode decides even whether a value fits: 2147483647.5 gives 2147483647 downward but is out
  // of range upward.
  for (const int mode : {FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    for (const Extended value : {2.5L, -2.5L, 2147483647.5L, -2147483648.5L})
      EXPECT_EQ(Round(value), PlainRound(value)) << mode << " " << static_cast<double>(value);
  }
  // The mode outlives the test, so later tests in the same process would round differently without
  // this.
  std::fesetround(FE_TONEAREST);
}

}  // namespace
}  // namespace kestrune
