// A link that holds the view: the entries written as the settings write them, read back exactly,
// the upper y limit left to the view's shape or kept with Open settings' words, and a damaged or
// hostile link answered with a notice and the defaults.

#include "session/ViewLink.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "picture/PictureSettings.h"
#include "text/NumberReader.h"

namespace kestrune {
namespace {

TViewShapeY2 ShapeOf(int width, int height) {
  return [width, height](double x1, double x2, double y1) {
    return ViewShapeY2(x1, x2, y1, width, height);
  };
}

const TViewShapeY2 Square = ShapeOf(500, 500);

TOpenedLink Read(std::string_view fragment) { return ReadViewLink(fragment, 500, 500, Square); }

Extended Typed(std::string_view text) { return ReadNumber(text).Value; }

// The ten texts in RunEntryTable's order: x1, x2, y1, y2, fi1, fi2, psi1, psi2, alfa, beta.
using TTexts = std::array<std::string, RunEntryTable.size()>;
const TTexts InitialTexts{"-3.5", "3.5", "-3.5", "3.5", "0", "6.28", "-1.57", "1.57", "30", "20"};

TEST(ViewLink, WritesTheInitialEntriesWithoutTheUpperYLimitTheSquareViewGives) {
  EXPECT_EQ(ViewLinkText({}, Square),
            "alfa=30&beta=20&x1=-3.5&x2=3.5&y1=-3.5&fi1=0&fi2=6.28&psi1=-1.57&psi2=1.57");
}

// The view of x from 1 to 4 and y from -0.5 in a square: 500 · (4 − 1) / 500 − 0.5 = 2.5, which
// leaving y from writes as "2.50".
TEST(ViewLink, WritesAndReadsAnOffCentreWindow) {
  TViewLink link;
  link.Entries = {1, 4, -0.5, 2.5, 0, Typed("6.28"), Typed("-1.57"), Typed("1.57"), 200, 35};
  const std::string text = ViewLinkText(link, Square);
  EXPECT_EQ(text, "alfa=200&beta=35&x1=1&x2=4&y1=-0.5&fi1=0&fi2=6.28&psi1=-1.57&psi2=1.57");
  const TOpenedLink opened = Read("#" + text);
  EXPECT_EQ(opened.Notice, "");
  EXPECT_EQ(opened.Texts,
            (TTexts{"1", "4", "-0.5", "2.50", "0", "6.28", "-1.57", "1.57", "200", "35"}));
  for (const TRunEntry& entry : RunEntryTable)
    EXPECT_EQ(opened.Link.Entries.*entry.Field, link.Entries.*entry.Field) << entry.Key();
}

// The renderer's case with every number off its initial text and the window off centre: in a
// square view its upper y limit is the shape's, 500 · 6.5 / 500 − 3 = 3.5; in its own 300 × 200
// picture the shape gives 200 · 6.5 / 300 − 3 = 1.33, so the link keeps 3.5.
TEST(ViewLink, TheRenderersOffCentreCase) {
  TViewLink link;
  link.Entries = {-2, 4.5, -3, 3.5, 0.5, 5, -1, Typed("1.2"), 200, 35};
  EXPECT_EQ(ViewLinkText(link, Square),
            "alfa=200&beta=35&x1=-2&x2=4.5&y1=-3&fi1=0.5&fi2=5&psi1=-1&psi2=1.2");
  const std::string wide = ViewLinkText(link, ShapeOf(300, 200));
  EXPECT_EQ(wide, "alfa=200&beta=35&x1=-2&x2=4.5&y1=-3&y2=3.5&fi1=0.5&fi2=5&psi1=-1&psi2=1.2");
  const TOpenedLink opened = ReadViewLink(wide, 300, 200, ShapeOf(300, 200));
  EXPECT_EQ(opened.Texts, (TTexts{"-2", "4.5", "-3", "3.5", "0.5", "5", "-1", "1.2", "200", "35"}));
  EXPECT_EQ(opened.Notice,
            "In the link the upper y limit is 3.5; leaving x from, x to or y from sets it to 1.33 for the "
            "view's shape.");
}

// The golden picture "turned": --alfa 200 --beta 60 --size 320x240. Its shape would give
// 240 · 7 / 320 − 3.5 = 1.75, so its link carries y2.
TEST(ViewLink, TheTurnedGoldenCaseCarriesItsUpperYLimit) {
  TViewLink link;
  link.Entries.Alfa = 200, link.Entries.Beta = 60;
  const std::string text = ViewLinkText(link, ShapeOf(320, 240));
  EXPECT_EQ(text,
            "alfa=200&beta=60&x1=-3.5&x2=3.5&y1=-3.5&y2=3.5&fi1=0&fi2=6.28&psi1=-1.57&psi2=1.57");
  const TOpenedLink opened = ReadViewLink(text, 320, 240, ShapeOf(320, 240));
  EXPECT_EQ(opened.Texts,
            (TTexts{"-3.5", "3.5", "-3.5", "3.5", "0", "6.28", "-1.57", "1.57", "200", "60"}));
  EXPECT_EQ(opened.Notice,
            "In the link the upper y limit is 3.5; leaving x from, x to or y from sets it to 1.75 for the "
            "view's shape.");
}

// Each number is written as the shortest text that reads back to it, and read back exactly.
TEST(ViewLink, NumbersGoAsTheShortestTextAndComeBackExactly) {
  struct TNumberCase {
    const char* typed;
    const char* written;  // as the link holds it
    const char* shown;    // as the box shows it once read
  };
  const TNumberCase cases[] = {
      {"0.1", "0.1", "0.1"},
      {"6.28", "6.28", "6.28"},
      {"05", "5", "5"},
      {"0.100", "0.1", "0.1"},
      {"-0", "-0", "-0"},
      {"1e400", "1e%2B400", "1e+400"},
      {"1e9999", "1e9999", "1e9999"},
      {"0.3333333333333333333", "0.3333333333333333333", "0.3333333333333333333"},
      {".5", "0.5", "0.5"},
  };
  for (const TNumberCase& c : cases) {
    SCOPED_TRACE(c.typed);
    TViewLink link;
    link.Entries.Alfa = Typed(c.typed);
    const std::string text = ViewLinkText(link, Square);
    EXPECT_TRUE(text.starts_with("alfa=" + std::string(c.written) + "&beta=20&")) << text;
    const TOpenedLink opened = Read(text);
    EXPECT_EQ(opened.Notice, "");
    EXPECT_EQ(opened.Texts[8], c.shown);
    EXPECT_EQ(EntryText(opened.Link.Entries.Alfa), EntryText(link.Entries.Alfa));
  }
  // A link typed by hand: "05" reads as 5 and is written "5" again.
  const TOpenedLink typed = Read("alfa=05");
  EXPECT_EQ(typed.Link.Entries.Alfa, 5);
  EXPECT_TRUE(ViewLinkText(typed.Link, Square).starts_with("alfa=5&"));
}

// What the view shows besides the entries goes there and back as it is; an exercise's own text,
// with its '=' and '&', is escaped and comes back whole.
TEST(ViewLink, CarriesTheEventTheZoomThePixelAllDigitsAndAnExercise) {
  TViewLink link;
  link.Event = 12, link.Zoom = 8, link.Centre = TScreenPoint{250, 120};
  link.Pixel = TScreenPoint{3, 499}, link.AllDigits = true;
  link.Exercise = "kinds=next,tie&count=3&start=curve 2";
  const std::string text = ViewLinkText(link, Square);
  EXPECT_TRUE(
      text.ends_with("&psi2=1.57&event=12&zoom=8&centre=250,120&pixel=3,499&digits=all&"
                     "exercise=kinds%3Dnext,tie%26count%3D3%26start%3Dcurve%202"))
      << text;
  const TOpenedLink opened = Read(text);
  EXPECT_EQ(opened.Notice, "");
  EXPECT_EQ(opened.Link.Event, 12u);
  EXPECT_EQ(opened.Link.Zoom, 8);
  EXPECT_EQ(opened.Link.Centre, (TScreenPoint{250, 120}));
  EXPECT_EQ(opened.Link.Pixel, (TScreenPoint{3, 499}));
  EXPECT_TRUE(opened.Link.AllDigits);
  EXPECT_EQ(opened.Link.Exercise, link.Exercise);
  EXPECT_EQ(ViewLinkText(opened.Link, Square), text);
}

// The longest values a link is written with still make a link that is read whole.
TEST(ViewLink, TheLongestLinkWrittenIsRead) {
  TViewLink link;
  for (const TRunEntry& entry : RunEntryTable)
    link.Entries.*entry.Field = Typed("-1.189731495357231765e+4932");
  link.Event = 999'999'999'999'999, link.Zoom = 16, link.Centre = TScreenPoint{499, 499};
  link.Pixel = TScreenPoint{499, 499}, link.AllDigits = true;
  // 682 escaped ampersands and two letters: 2048 characters as the link holds them.
  link.Exercise = std::string(682, '&') + "ab";
  const std::string text = ViewLinkText(link, Square);
  EXPECT_LE(text.size(), LongestViewLink);
  const TOpenedLink opened = Read(text);
  // Such limits overflow where they are stored: the link carries y2, and opening it says so.
  const std::string y2Notice =
      "In the link the upper y limit is -1.189731495357231765e+4932; leaving x from, x to or y from works it "
      "out for the view's shape and stops at a fault: Floating point overflow.";
  EXPECT_EQ(opened.Notice, y2Notice);
  EXPECT_EQ(opened.Link.Exercise, link.Exercise);
  EXPECT_EQ(ViewLinkText(opened.Link, Square), text);
  link.Exercise += 'c';
  EXPECT_EQ(Read(ViewLinkText(link, Square)).Notice,
            "The link's exercise is longer than 2048 characters, so it was not used. " + y2Notice);
}

// A link that names only some entries leaves the others at their initial texts; the upper y limit
// follows the view's shape as soon as one of the other limits is given, as if typed and left.
TEST(ViewLink, WhatALinkDoesNotGiveKeepsItsInitialText) {
  const TOpenedLink angle = Read("#alfa=60");
  EXPECT_EQ(angle.Notice, "");
  TTexts expected = InitialTexts;
  expected[8] = "60";
  EXPECT_EQ(angle.Texts, expected);
  EXPECT_EQ(Read("").Texts, InitialTexts);

  // 500 · (3.5 − (−3.5)) / 500 + 1 = 8.
  const TOpenedLink lower = Read("y1=1");
  EXPECT_EQ(lower.Notice, "");
  EXPECT_EQ(lower.Texts[2], "1");
  EXPECT_EQ(lower.Texts[3], "8.00");
  EXPECT_EQ(lower.Link.Entries.Y2, 8);
}

// A y2 the shape gives needs no word; another is kept, and said as Open settings says it.
TEST(ViewLink, AnUpperYLimitGivenIsKept) {
  EXPECT_EQ(Read("x1=-2&x2=4.5&y1=-3&y2=3.5").Notice, "");
  const TOpenedLink kept = Read("x1=-2&x2=4.5&y1=-3&y2=3");
  EXPECT_EQ(kept.Texts[3], "3");
  EXPECT_EQ(kept.Link.Entries.Y2, 3);
  EXPECT_EQ(kept.Notice,
            "In the link the upper y limit is 3; leaving x from, x to or y from sets it to 3.50 for the view's "
            "shape.");
  EXPECT_TRUE(ViewLinkText(kept.Link, Square).find("&y2=3&") != std::string::npos);
}

// Where working the upper y limit out faults, the link carries it, and a link without it says so.
TEST(ViewLink, AnUpperYLimitThatCannotBeWorkedOut) {
  TViewLink link;
  link.Entries.X1 = Typed("1e400");
  EXPECT_TRUE(ViewLinkText(link, Square).find("&y2=3.5&") != std::string::npos);
  const TOpenedLink opened = Read("x1=1e400");
  EXPECT_EQ(opened.Texts[0], "1e+400");
  EXPECT_EQ(opened.Texts[3], "3.5");
  EXPECT_EQ(opened.Notice,
            "Working out the upper y limit for the view's shape stops at a fault: Floating point "
            "overflow; the initial 3.5 was used.");
}

struct TBadLinkCase {
  const char* name;
  std::string fragment;
  std::string notice;
};

void PrintTo(const TBadLinkCase& row, std::ostream* out) { *out << row.name; }

class BadLinks : public ::testing::TestWithParam<TBadLinkCase> {};

// A bad part is named and left out; the rest of the link is used: beta=25 comes after each.
TEST_P(BadLinks, NameWhatWasWrongAndUseTheDefaults) {
  const TBadLinkCase& c = GetParam();
  const TOpenedLink opened = Read(c.fragment + "&beta=25");
  EXPECT_EQ(opened.Notice, c.notice);
  TTexts expected = InitialTexts;
  const bool tooLong = c.fragment.size() > LongestViewLink;
  if (!tooLong) expected[9] = "25";
  EXPECT_EQ(opened.Texts, expected);
  EXPECT_EQ(opened.Link.Entries.Alfa, 30);
  EXPECT_FALSE(opened.Link.Event);
  EXPECT_FALSE(opened.Link.Zoom);
  EXPECT_FALSE(opened.Link.Centre);
  EXPECT_FALSE(opened.Link.Pixel);
  EXPECT_FALSE(opened.Link.AllDigits);
  EXPECT_EQ(opened.Link.Exercise, "");
}

INSTANTIATE_TEST_SUITE_P(
    ViewLink, BadLinks,
    ::testing::Values(
        TBadLinkCase{"NotANumber", "alfa=abc",
                     "The link's alfa, 'abc', is not a number, so the initial 30 was used."},
        TBadLinkCase{"Empty",
                     "alfa=", "The link's alfa, '', is not a number, so the initial 30 was used."},
        TBadLinkCase{"TrailingSpace", "alfa=60%20",
                     "The link's alfa, '60 ', is not a number, so the initial 30 was used."},
        TBadLinkCase{"Twice", "alfa=60&alfa=70",
                     "The link gives alfa twice, so the initial 30 was used."},
        TBadLinkCase{"ThreeTimes", "alfa=60&alfa=60&alfa=60",
                     "The link gives alfa 3 times, so the initial 30 was used."},
        TBadLinkCase{"Unknown", "colour=red",
                     "The link names 'colour', which is not one of the view's settings, so it "
                     "was not used."},
        TBadLinkCase{"KeysAreLowerCase", "ALFA=60",
                     "The link names 'ALFA', which is not one of the view's settings, so it was "
                     "not used."},
        TBadLinkCase{"NoValue", "alfa",
                     "The link's part 'alfa' is not NAME=VALUE, so it was not used."},
        TBadLinkCase{"PercentAtTheEnd", "alfa=6%",
                     "The link's alfa holds a % that is not followed by two hexadecimal digits, "
                     "so the initial 30 was used."},
        TBadLinkCase{"PercentOneDigit", "alfa=%3",
                     "The link's alfa holds a % that is not followed by two hexadecimal digits, "
                     "so the initial 30 was used."},
        TBadLinkCase{"PercentNotHex", "alfa=%G0",
                     "The link's alfa holds a % that is not followed by two hexadecimal digits, "
                     "so the initial 30 was used."},
        TBadLinkCase{"PercentInTheKey", "al%2=60",
                     "The link's part 'al%2=60' holds a % that is not followed by two "
                     "hexadecimal digits, so it was not used."},
        TBadLinkCase{"EscapedControls", "%0Aalfa%E2%80%AE=60",
                     "The link names '\\nalfa\\xe2\\x80\\xae', which is not one of the view's "
                     "settings, so it was not used."},
        TBadLinkCase{"LongValue", "alfa=" + std::string(65, '1'),
                     "The link's alfa is longer than 64 characters, so the initial 30 was used."},
        TBadLinkCase{"LongKey", std::string(70, 'k') + "=1",
                     "The link names '" + std::string(64, 'k') +
                         "'…, which is not one of the view's settings, so it was not used."},
        TBadLinkCase{"Huge", "alfa=60&" + std::string(5000, 'x'),
                     "The link is longer than 4096 characters, so none of it was used."},
        TBadLinkCase{"EventNegative", "event=-3",
                     "The link's event, '-3', is not a whole number from 0 to 999999999999999, "
                     "so it was not used."},
        TBadLinkCase{"EventTooLarge", "event=1000000000000000",
                     "The link's event, '1000000000000000', is not a whole number from 0 to "
                     "999999999999999, so it was not used."},
        TBadLinkCase{"ZoomZero", "zoom=0",
                     "The link's zoom, '0', is not a whole number from 1 to 16, so it was not "
                     "used."},
        TBadLinkCase{"ZoomTooLarge", "zoom=17",
                     "The link's zoom, '17', is not a whole number from 1 to 16, so it was not "
                     "used."},
        TBadLinkCase{"PixelOffThePicture", "pixel=500,0",
                     "The link's pixel, '500,0', is not COLUMN,ROW of a pixel of the 500 × 500 "
                     "picture, so it was not used."},
        TBadLinkCase{"CentreNotAPoint", "centre=1;2",
                     "The link's centre, '1;2', is not COLUMN,ROW of a pixel of the 500 × 500 "
                     "picture, so it was not used."},
        TBadLinkCase{"Digits", "digits=some",
                     "The link's digits, 'some', is not 'all', so it was not used."},
        TBadLinkCase{"ExerciseControl", "exercise=a%00b",
                     "The link's exercise holds a control character, so it was not used."},
        TBadLinkCase{"ExerciseTooLong", "exercise=" + std::string(2049, 'e'),
                     "The link's exercise is longer than 2048 characters, so it was not used."},
        TBadLinkCase{"ManyFaults", "a&b&c&d&e",
                     "The link's part 'a' is not NAME=VALUE, so it was not used. The link's part "
                     "'b' is not NAME=VALUE, so it was not used. The link's part 'c' is not "
                     "NAME=VALUE, so it was not used. The link has 2 more parts that could not "
                     "be used."}),
    [](const ::testing::TestParamInfo<TBadLinkCase>& info) { return info.param.name; });

// A bad upper y limit is worked out for the view's shape instead.
TEST(ViewLink, ABadUpperYLimitFollowsTheViewsShape) {
  const TOpenedLink opened = Read("x1=1&x2=4&y1=-0.5&y2=2..5");
  EXPECT_EQ(opened.Notice,
            "The link's y2, '2..5', is not a number, so it was worked out for the view's shape.");
  EXPECT_EQ(opened.Texts[3], "2.50");
}

TEST(ViewLink, AnEventPastTheEndOfTheRunGoesToItsEnd) {
  EXPECT_EQ(LinkEventInRun(5, 10).Position, 5u);
  EXPECT_EQ(LinkEventInRun(5, 10).Notice, "");
  EXPECT_EQ(LinkEventInRun(10, 10).Position, 10u);
  EXPECT_EQ(LinkEventInRun(10, 10).Notice, "");
  const TLinkEvent past = LinkEventInRun(11, 10);
  EXPECT_EQ(past.Position, 10u);
  EXPECT_EQ(past.Notice,
            "The link's event 11 is past the end of the run, which has 10 events, so the replay "
            "shows the end.");
  EXPECT_EQ(LinkEventInRun(2, 1).Notice,
            "The link's event 2 is past the end of the run, which has 1 event, so the replay "
            "shows the end.");
  EXPECT_EQ(LinkEventInRun(3, 0).Notice,
            "The link's event 3 is past the end of the run, which has no events, so the replay "
            "shows the end.");
}

TEST(ViewLink, PercentEscapes) {
  EXPECT_EQ(PercentEscaped("a b&c=d+e%#é,:@/-._~"), "a%20b%26c%3Dd%2Be%25%23%C3%A9,:@/-._~");
  EXPECT_EQ(PercentUnescaped("a%20b%26c%3Dd%2Be%25%23%C3%A9,:@/-._~"), "a b&c=d+e%#é,:@/-._~");
  // Either case of hexadecimal digit; a plus is a plus.
  EXPECT_EQ(PercentUnescaped("%4a%4A+"), "JJ+");
  for (const char* bad : {"%", "%4", "a%g1", "%%41"}) EXPECT_FALSE(PercentUnescaped(bad)) << bad;
}

// A picture's settings and a link open the same entries.
TEST(ViewLink, ASettingsLineAndALinkGiveTheSameEntries) {
  const TPictureSettings settings = ReadSettingsText(
      "alfa=200 beta=35 x1=1 x2=4 y1=-0.5 y2=2.5 fi1=0.1 fi2=6.28 psi1=-1.57 psi2=1.57 "
      "size=500x500");
  TViewLink link;
  link.Entries = settings.Entries;
  const TOpenedLink opened = Read(ViewLinkText(link, Square));
  for (const TRunEntry& entry : RunEntryTable)
    EXPECT_EQ(opened.Link.Entries.*entry.Field, settings.Entries.*entry.Field) << entry.Key();
  TPictureSettings again = settings;
  again.Entries = opened.Link.Entries;
  EXPECT_EQ(SettingsText(again), SettingsText(settings));
}

}  // namespace
}  // namespace kestrune
