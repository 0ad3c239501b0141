#include "text/AngleTurn.h"

#include <gtest/gtest.h>

namespace kestrune {
namespace {

struct TTurnCase {
  const char* angle;
  const char* step;
  int steps;
  const char* text;
  const char* why;
};

TEST(AngleTurn, TurnsInDecimalOrSaysWhyNot) {
  const TTurnCase cases[] = {
      {"30", "5", 1, "35", ""},
      {"0.1", "5", 1, "5.1", ""},
      {"-1E-1", "5", 1, "4.9", ""},
      {"30", "2.5", -2, "25", ""},
      // A text that is not a number turns from the value a run takes from it; a step of 0 or one
      // that is not a number is the default.
      {"30,5", "5", 1, "35", ""},
      {"30", "0", 1, "35", ""},
      {"30", "x", -1, "25", ""},
      {"1e400", "5", 1, "",
       "1e400 lies beyond the range of a real; Start would stop at it with an "
       "overflow"},
      {"-1e400", "5", -1, "",
       "-1e400 lies beyond the range of a real; Start would stop at it "
       "with an overflow"},
      {"9999999999999999999999999999999999999", "5", 1, "",
       "its value turned by 5 needs more than 36 digits to be worked exactly"},
      {"1e30", "0.000001", 1, "",
       "its value turned by 0.000001 needs more than 36 digits to be worked exactly"},
  };
  for (const TTurnCase& row : cases) {
    SCOPED_TRACE(std::string(row.angle) + " by " + row.step);
    const TAngleTurn turn = TurnAngle(row.angle, row.step, row.steps, "5");
    EXPECT_EQ(turn.Text, row.text);
    EXPECT_EQ(turn.Why, row.why);
  }
}

}  // namespace
}  // namespace kestrune
