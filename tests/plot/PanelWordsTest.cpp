/*
 * Compares the panel's fixed wording, character for character, with literal strings, so any change
 * of wording there has to be made here too. Each test calls the word functions directly with
 * values it supplies; no run is started and the tests share no state.
 */
#include "plot/PanelWords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace kestrune {
namespace {

TEST(PanelWords, NamesTheColumns) {
  EXPECT_EQ(ColumnHeading(TPanelColumn::Projection), "Projection");
  EXPECT_EQ(ColumnHeading(TPanelColumn::Scale), "Scale");
  EXPECT_EQ(ColumnHeading(TPanelColumn::ParametersLimits), "Parameters limits");
}

// The value used is the shortest text that reads back to the double the run stored.
TEST(PanelWords, SaysWhichValueATextThatIsNoNumberGave) {
  const struct {
    const char* text;
    // Handed over beside the text, not parsed from it here. 0.1 has no exact double, so printing
    // 17 digits would give 0.10000000000000001 and fail its row.
    double value;
    const char* warning;
  } cases[] = {
      {"abc", 0, "\"abc\" is not a number; the value 0 was used."},
      {"12,5", 12, "\"12,5\" is not a number; the value 12 was used."},
      {"0.1x", 0.1, "\"0.1x\" is not a number; the value 0.1 was used."},
      {"", 0, "\"\" is not a number; the value 0 was used."},
      {"-3.5e", -3.5, "\"-3.5e\" is not a number; the value -3.5 was used."},
  };
  for (const auto& c : cases) EXPECT_EQ(NotANumberWarning(c.text, c.value), c.warning) << c.text;
}

TEST(PanelWords, TurnsEachAngleOneStepEachWay) {
  const struct {
    TTurn turn;
    const char *name, *key;
    // The sign carries the direction: Right and Left share the key alfa and differ only in 1
    // against -1, as Up and Down do on beta.
    int steps;
  } cases[] = {
      {TTurn::Right, "Turn right", "alfa", 1},
      {TTurn::Left, "Turn left", "alfa", -1},
      {TTurn::Up, "Turn up", "beta", 1},
      {TTurn::Down, "Turn down", "beta", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TurnName(c.turn), c.name);
    EXPECT_EQ(TurnedEntry(c.turn).Key(), c.key);
    EXPECT_EQ(TurnSteps(c.turn), c.steps);
  }
  // The reason goes in without a full stop, because the line adds its own.
  EXPECT_EQ(CannotTurnLine(TurnedEntry(TTurn::Up), "it lies beyond the range of a real"),
            "Vertical angle cannot be turned: it lies beyond the range of a real.");
}

TEST(PanelWords, SaysWhyAPictureHasNoSettings) {
  // Unlike the two lines below, this one ends without a full stop.
  EXPECT_EQ(NoSettingsToCopyLine(),
            "There are no settings to copy: the picture shown is not the picture of one run");
  EXPECT_EQ(NoSettingsGoWithItLine(false),
            "This picture will carry no settings: no run has drawn it.");
  EXPECT_EQ(NoSettingsGoWithItLine(true),
            "This picture will carry no settings: it was drawn by more than one run (Start was "
            "pressed while a run drew), so Open settings… cannot draw it again.");
}

}  // namespace
}  // namespace kestrune
