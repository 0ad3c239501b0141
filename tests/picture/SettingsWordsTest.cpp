#include "picture/SettingsWords.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ArithmeticFault.h"
#include "text/NumberReader.h"

namespace kestrune {
namespace {

TEST(SettingsWords, SaysWhyTheSettingsCannotBeOpened) {
  EXPECT_EQ(CannotOpenSettingsLine("'a.png': the picture holds no Kestrune settings"),
            "cannot open the settings of 'a.png': the picture holds no Kestrune settings.");
}

TPictureSettings Settings(int width, int height, const char* y2) {
  TPictureSettings settings;
  settings.Width = width;
  settings.Height = height;
  settings.Entries.Y2 = ReadNumber(y2).Value;
  return settings;
}

// Y2 = (Hc (X2 - X1)) / Wc + Y1 on the view's client area, -3.5 to 3.5 on both axes.
double SquareY2(double x1, double x2, double y1) { return (x2 - x1) + y1; }

// What the view would draw otherwise than the picture, worked by hand for a 500 by 500 view.
TEST(SettingsWords, SaysWhatTheViewWouldDrawOtherwise) {
  const struct {
    const char* name;
    TPictureSettings settings;
    const char* notice;
  } cases[] = {
      {"the same picture", Settings(500, 500, "3.5"), ""},
      // 3.50 reads back as 3.5: the box's two decimals change nothing.
      {"another size", Settings(640, 480, "3.5"),
       "The picture is 640 × 480 pixels; Start draws 500 × 500 in the view."},
      {"its own upper y limit", Settings(500, 500, "1"),
       "In 'own.png' the upper y limit is 1; leaving x from, x to or y from sets it to 3.50 for "
       "the view's shape."},
      {"both", Settings(300, 200, "1.17"),
       "The picture is 300 × 200 pixels; Start draws 500 × 500 in the view. Its upper y limit is "
       "1.17; leaving x from, x to or y from sets it to 3.50 for the view's shape."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SettingsNotice(c.settings, "own.png", 500, 500, SquareY2), c.notice);
  }
}

TEST(SettingsWords, SaysWhereWorkingOutTheUpperYLimitStops) {
  const auto faults = [](double, double, double) -> double {
    throw ArithmeticFault(FaultKind::DivisionByZero);
  };
  EXPECT_EQ(SettingsNotice(Settings(500, 500, "1"), "x.png", 500, 500, faults),
            "In 'x.png' the upper y limit is 1; leaving x from, x to or y from works it out for "
            "the view's shape and stops at a fault: Floating point division by zero.");
}

}  // namespace
}  // namespace kestrune
