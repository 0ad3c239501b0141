#include "session/DragTurn.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrune {
namespace {

struct TDrag {
  const char* name;
  const char* alfa;
  const char* beta;
  int dx, dy;
  const char* alfaTurned;
  const char* betaTurned;
};

class DragTurnTest : public testing::TestWithParam<TDrag> {};

// Half a degree a pixel: right makes Alfa smaller, down makes Beta larger.
TEST_P(DragTurnTest, TurnsByHalfADegreeAPixelInDecimal) {
  const TDrag& row = GetParam();
  const TDragTurn turned = DragTurn(row.alfa, row.beta, row.dx, row.dy);
  EXPECT_EQ(turned.AlfaText, row.alfaTurned);
  EXPECT_EQ(turned.BetaText, row.betaTurned);
  EXPECT_EQ(turned.Why, "");
}

INSTANTIATE_TEST_SUITE_P(
    Drags, DragTurnTest,
    testing::Values(TDrag{"right", "30", "20", 3, 0, "28.5", "20"},
                    TDrag{"left", "30", "20", -3, 0, "31.5", "20"},
                    TDrag{"down", "30", "20", 0, 4, "30", "22"},
                    TDrag{"up", "30", "20", 0, -5, "30", "17.5"},
                    TDrag{"diagonal", "30", "20", -1, 1, "30.5", "20.5"},
                    TDrag{"long", "30", "20", 1000, -700, "-470", "-330"},
                    TDrag{"across_zero", "0.25", "-0.1", 1, 1, "-0.25", "0.4"},
                    TDrag{"negative", "-12.25", "-90", 3, -3, "-13.75", "-91.5"},
                    // 0.1 + 0.5 in doubles is 0.6 by luck; 0.1 + 0.2 in steps of the rate is not.
                    TDrag{"tenths", "0.1", "0.2", -1, 1, "0.6", "0.7"},
                    TDrag{"long_in_tenths", "0.1", "0.7", -123457, 98765, "61728.6", "49383.2"},
                    // An angle the drag has not moved is left as it was typed.
                    TDrag{"back_to_the_start", "30.0", "2e1", 0, 0, "30.0", "2e1"},
                    TDrag{"across_only", "30", " 2e1", 2, 0, "29", " 2e1"},
                    // A text that is not a number turns from the value a run takes from it, as
                    // the turn keys turn it.
                    TDrag{"not_a_number", "abc", "20", -2, 0, "1", "20"},
                    TDrag{"exponent", "3e1", "20", -1, 0, "30.5", "20"}),
    [](const testing::TestParamInfo<TDrag>& info) { return info.param.name; });

TEST(DragTurn, GoingBackGivesTheTextsTheDragBeganWith) {
  const TDragTurn away = DragTurn("30.0", "-2E1", 37, -11);
  EXPECT_EQ(away.AlfaText, "11.5");
  EXPECT_EQ(away.BetaText, "-25.5");
  // Each move is worked from the start, never from the move before it.
  const TDragTurn back = DragTurn("30.0", "-2E1", 0, 0);
  EXPECT_EQ(back.AlfaText, "30.0");
  EXPECT_EQ(back.BetaText, "-2E1");
}

TEST(DragTurn, SaysWhyAnAngleCannotBeTurned) {
  const TDragTurn beyond = DragTurn("1e400", "20", 1, 0);
  EXPECT_EQ(beyond.AlfaText, "");
  EXPECT_EQ(beyond.BetaText, "");
  EXPECT_EQ(beyond.Why,
            "Horizont. angle cannot be turned: 1e400 lies beyond the range of a real; Start "
            "would stop at it with an overflow.");

  const TDragTurn tooManyDigits = DragTurn("30", "1e-40", 0, 1);
  EXPECT_EQ(tooManyDigits.AlfaText, "");
  EXPECT_EQ(tooManyDigits.Why,
            "Vertical angle cannot be turned: its value turned by 0.5 needs more than 36 digits "
            "to be worked exactly.");

  // The angle the drag does not move is not turned, and so cannot stop it.
  const TDragTurn upOnly = DragTurn("1e400", "20", 0, -2);
  EXPECT_EQ(upOnly.AlfaText, "1e400");
  EXPECT_EQ(upOnly.BetaText, "19");
  EXPECT_EQ(upOnly.Why, "");
}

}  // namespace
}  // namespace kestrune
