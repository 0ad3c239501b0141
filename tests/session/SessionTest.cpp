#include "session/Session.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/PackedImage.h"
#include "picture/PictureSettings.h"
#include "plot/PanelWords.h"
#include "session/SessionView.h"
#include "tests/engine/TestRaster.h"

namespace kestrune {
namespace {

TBoxTexts InitialTexts() {
  TBoxTexts texts;
  for (std::size_t i = 0; i < RunEntryTable.size(); ++i) texts[i] = RunEntryTable[i].InitialText;
  return texts;
}

TBoxTexts With(TBoxTexts texts, std::string_view key, std::string text) {
  for (std::size_t i = 0; i < RunEntryTable.size(); ++i)
    if (RunEntryTable[i].Key() == key) texts[i] = std::move(text);
  return texts;
}

class SessionTest : public ::testing::Test {
 protected:
  // Steps the run on top until it is no longer drawing.
  TStepAnswer StepToEnd() {
    TStepAnswer step;
    do step = session.Step();
    while (step.State == TRunState::Drawing);
    return step;
  }

  kestrune::testing::TWhiteCanvas canvas{500, 500};
  TKeepDrawingHost host;
  TSession session{canvas.state, host};
};

TEST(ReadBoxTest, MarksWhatIsNotANumber) {
  const struct {
    const char* text;
    TBoxMark mark;
    const char* warning;
    double value;
  } cases[] = {
      {"1.5", TBoxMark::Clear, "", 1.5},
      {"abc", TBoxMark::Set, "\"abc\" is not a number; the value 0 was used.", 0},
      {"12,5", TBoxMark::Set, "\"12,5\" is not a number; the value 12 was used.", 12},
      // A number, which overflows where it is stored.
      {"1e400", TBoxMark::Clear, "", 0},
      // Not a number, and its value is used nowhere: storing it overflows.
      {"1e400x", TBoxMark::Keep, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const TBoxReading reading = ReadBox(c.text);
    EXPECT_EQ(reading.Mark, c.mark);
    EXPECT_EQ(reading.Warning, c.warning);
    if (c.value != 0 || c.mark == TBoxMark::Set) {
      EXPECT_EQ(static_cast<double>(reading.Value), c.value);
    }
  }
}

// Y2 = (Hc (X2 - X1)) / Wc + Y1, worked by hand for each client area.
TEST_F(SessionTest, LeavingABoxWorksOutTheUpperYLimit) {
  const struct {
    const char *x1, *x2, *y1;
    int width, height;
    const char *y2, *fault;
    std::size_t read;
  } cases[] = {
      {"-3.5", "3.5", "-3.5", 500, 500, "3.50", "", 3},
      {"-3.5", "5", "-3.5", 500, 500, "5.00", "", 3},
      {"-3.5", "3.5", "-3.5", 500, 250, "0.00", "", 3},
      {"0", "1", "abc", 400, 100, "0.25", "", 3},
      {"-3.5", "3.5", "-3.5", 0, 500, "", "Floating point division by zero.", 3},
      // Storing x from overflows: x to and y from are not read.
      {"1e400", "3.5", "-3.5", 500, 500, "", "Floating point overflow.", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.x1) + " " + c.x2 + " " + c.y1);
    const TLeftBox left = session.LeaveBox(c.x1, c.x2, c.y1, c.width, c.height);
    EXPECT_EQ(left.Y2Text, c.y2);
    EXPECT_EQ(left.Fault, c.fault);
    EXPECT_EQ(left.Read.size(), c.read);
  }
  EXPECT_EQ(session.LeaveBox("0", "1", "abc", 400, 100).Read[2].Mark, TBoxMark::Set);
}

TEST_F(SessionTest, ARunAloneGivesItsPictureItsSettings) {
  EXPECT_EQ(session.Trace(), nullptr);
  ASSERT_TRUE(session.Start(InitialTexts()));
  EXPECT_EQ(session.RunsInProgress(), 1);
  EXPECT_EQ(session.Trace(), nullptr);
  EXPECT_FALSE(session.Entries().has_value());
  const TStepAnswer last = StepToEnd();
  EXPECT_EQ(last.State, TRunState::Ended);
  EXPECT_EQ(last.RunsInProgress, 0);
  ASSERT_NE(session.Trace(), nullptr);
  EXPECT_EQ(session.Trace()->Runs.size(), 1u);
  EXPECT_FALSE(session.Mixed());
  ASSERT_TRUE(session.Entries().has_value());
  EXPECT_EQ(static_cast<double>(session.Entries()->Alfa), 30.0);
  EXPECT_EQ(session.Command(500, 500, "kestrune.png").Text,
            "kestrune-render --alfa 30 --beta 20 --x1 -3.5 --x2 3.5 --y1 -3.5 --y2 3.5 --fi1 0 "
            "--fi2 6.28 --psi1 -1.57 --psi2 1.57 --size 500x500 -o kestrune.png");
  const TTextOrWhy chunk = session.SettingsChunk(500, 500);
  EXPECT_TRUE(chunk.Why.empty());
  EXPECT_NE(chunk.Text.find("alfa=30 beta=20"), std::string::npos);

  // A second Start alone forgets the first run's picture.
  ASSERT_TRUE(session.Start(With(InitialTexts(), "alfa", "40")));
  EXPECT_EQ(session.Trace(), nullptr);
  EXPECT_FALSE(session.Entries().has_value());
  StepToEnd();
  EXPECT_EQ(session.Trace()->Runs.size(), 1u);
  EXPECT_EQ(static_cast<double>(session.Entries()->Alfa), 40.0);
}

// A Start while a run draws goes on top; the run it interrupted goes on once it has ended, and
// the picture of the two offers no settings.
TEST_F(SessionTest, AStartWhileARunDrawsMixesThePicture) {
  ASSERT_TRUE(session.Start(InitialTexts()));
  EXPECT_EQ(session.Step().State, TRunState::Drawing);
  ASSERT_TRUE(session.Start(With(InitialTexts(), "beta", "60")));
  EXPECT_EQ(session.RunsInProgress(), 2);
  TStepAnswer step;
  do step = session.Step();
  while (step.RunsInProgress == 2);
  EXPECT_EQ(step.State, TRunState::Ended);
  EXPECT_EQ(step.RunsInProgress, 1);
  EXPECT_EQ(session.Trace(), nullptr);
  EXPECT_EQ(StepToEnd().State, TRunState::Ended);
  ASSERT_NE(session.Trace(), nullptr);
  EXPECT_EQ(session.Trace()->Runs.size(), 2u);
  EXPECT_TRUE(session.Mixed());
  EXPECT_FALSE(session.Entries().has_value());
  EXPECT_EQ(session.Command(500, 500, "kestrune.png").Why,
            "There are no settings to copy: the picture shown is not the picture of one run");
  EXPECT_EQ(session.SettingsChunk(500, 500).Why, NoSettingsGoWithItLine(true));
}

// Each run in progress nests one level deeper on the desktop's stack.
TEST_F(SessionTest, AHundredRunsInProgressAreTheMost) {
  const TBoxTexts endless = With(InitialTexts(), "fi2", "0");
  for (int i = 0; i < TSession::MostRunsInProgress; ++i) ASSERT_TRUE(session.Start(endless));
  EXPECT_FALSE(session.CanStart());
  EXPECT_FALSE(session.Start(InitialTexts()));
  EXPECT_EQ(session.RunsInProgress(), 100);
  EXPECT_EQ(session.Step().State, TRunState::Drawing);
  session.Stop();
  EXPECT_EQ(session.RunsInProgress(), 0);
  EXPECT_TRUE(session.CanStart());
  // The picture stopped offers no settings; the runs that never drew a curve left no record.
  ASSERT_NE(session.Trace(), nullptr);
  EXPECT_EQ(session.Trace()->Runs.size(), 1u);
  EXPECT_FALSE(session.Entries().has_value());
  EXPECT_FALSE(session.SettingsChunk(500, 500).Why.empty());
  EXPECT_FALSE(session.Command(500, 500, "kestrune.png").Why.empty());
}

TEST_F(SessionTest, AFaultEndsTheRunWithItsReport) {
  const struct {
    const char *key, *text, *fault;
    bool windowSet;
  } cases[] = {
      {"alfa", "0", "Floating point division by zero.", true},
      {"x2", "-3.5", "Floating point division by zero.", false},
      // Storing the entries overflows before the run shows the view: the mapping is still the
      // last run's, which drew the picture shown.
      {"fi1", "1e400", "Floating point overflow.", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(session.Start(With(InitialTexts(), c.key, c.text)));
    const TStepAnswer step = StepToEnd();
    EXPECT_EQ(step.State, TRunState::Faulted);
    EXPECT_EQ(step.Fault, c.fault);
    EXPECT_EQ(step.RunsInProgress, 0);
    ASSERT_NE(session.Trace(), nullptr);
    EXPECT_TRUE(session.Trace()->Runs.back().Fault.has_value());
    // Plane points are read only where the run set its window mapping.
    const std::vector<TWordLine> readout = session.Readout({0, 0}, 255, 255, 255);
    ASSERT_FALSE(readout.empty());
    EXPECT_EQ(readout.size() > 1 && readout[1].Text.starts_with("x = "), c.windowSet);
    // The next run starts afresh: the window is set again.
    ASSERT_TRUE(session.Start(InitialTexts()));
    EXPECT_EQ(StepToEnd().State, TRunState::Ended);
    EXPECT_TRUE(session.WindowSet());
  }
}

TEST_F(SessionTest, TheReadoutAndTheWritesSpeakOfTheRunThatEnded) {
  const std::vector<TWordLine> before = session.Readout({3, 4}, 255, 255, 255);
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(before[0].Text, "column 3, row 4   red 255, green 255, blue 255");
  EXPECT_FALSE(session.WindowSet());

  ASSERT_TRUE(session.Start(InitialTexts()));
  session.Step();
  const TPixelWrite first = session.Recording().Lines.Pixels.front();
  const TScreenPoint pixel{first.Column, first.Row};
  // While the run draws, the readout names no write and there are no writes to list.
  EXPECT_TRUE(session.Writes(pixel).empty());
  StepToEnd();
  const std::vector<TPixelWriteLines> writes = session.Writes(pixel);
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes.front().Event, 1u);
  for (std::size_t i = 1; i < writes.size(); ++i) EXPECT_LT(writes[i - 1].Event, writes[i].Event);
  const std::uint8_t* bgr = canvas.image.ScanLine(pixel.y) + 3 * pixel.x;
  const std::vector<TWordLine> readout = session.Readout(pixel, bgr[2], bgr[1], bgr[0]);
  bool named = false;
  for (const TWordLine& line : readout) named = named || line.Event == writes.back().Event;
  EXPECT_TRUE(named);

  // All digits reach the readout's numbers.
  const std::vector<TWordLine> six = session.Readout(pixel, bgr[2], bgr[1], bgr[0]);
  session.SetAllDigits(true);
  EXPECT_TRUE(session.AllDigits());
  EXPECT_NE(session.Readout(pixel, bgr[2], bgr[1], bgr[0]), six);
}

// The turn step is a setting's text: one that is missing, not a number, or 0 or below is 5.
TEST(SessionTurnTest, TurnsByTheStepOrByFive) {
  const struct {
    TTurn turn;
    const char *angle, *step, *box, *text, *why;
  } cases[] = {
      {TTurn::Right, "30", "5", "EditAlfa", "35", ""},
      {TTurn::Left, "30", "5", "EditAlfa", "25", ""},
      {TTurn::Up, "20", "2.5", "EditBeta", "22.5", ""},
      {TTurn::Down, "0.1", "5", "EditBeta", "-4.9", ""},
      {TTurn::Right, "30", "", "EditAlfa", "35", ""},
      {TTurn::Right, "30", "abc", "EditAlfa", "35", ""},
      {TTurn::Right, "30", "0", "EditAlfa", "35", ""},
      {TTurn::Right, "30", "-5", "EditAlfa", "35", ""},
      {TTurn::Left, "30", "-0.5", "EditAlfa", "25", ""},
      {TTurn::Right, "1e400", "5", "EditAlfa", "",
       "Horizont. angle cannot be turned: 1e400 lies beyond the range of a real; Start would "
       "stop at it with an overflow."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.angle) + " by " + c.step);
    const TTurnAnswer answer = TSession::Turn(c.turn, c.angle, c.step);
    ASSERT_NE(answer.Entry, nullptr);
    EXPECT_STREQ(answer.Entry->BoxName, c.box);
    EXPECT_EQ(answer.Text, c.text);
    EXPECT_EQ(answer.Why, c.why);
  }
  EXPECT_EQ(TSession::Turn(TTurn::Right, "30").Text, "35");
}

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string Ppm(const std::string& settings) {
  return "P6\n# Kestrune settings: " + settings + "\n1 1\n255\n\1\2\3";
}

constexpr const char* Good =
    "alfa=30 beta=20 x1=-3.5 x2=3.5 y1=-3.5 y2=3.5 fi1=0 fi2=6.28 psi1=-1.57 psi2=1.57 "
    "size=500x500";

TEST(SessionSettingsTest, OpensAPicturesSettings) {
  const TViewSizes view{500, 500, 500, 500};
  const TOpenedSettings opened = TSession::OpenSettings(Bytes(Ppm(Good)), "good.ppm", view);
  ASSERT_TRUE(opened.Texts.has_value()) << opened.Why;
  EXPECT_EQ(*opened.Texts, InitialTexts());
  EXPECT_EQ(opened.Notice, "");
  EXPECT_EQ(opened.Why, "");

  const std::string other = std::string(Good).replace(std::string(Good).find("500x500"), 7, "16x8");
  EXPECT_EQ(TSession::OpenSettings(Bytes(Ppm(other)), "small.ppm", view).Notice,
            "The picture is 16 × 8 pixels; Start draws 500 × 500 in the view.");
  // The rule of y to follows the client area's shape, the raster's size Start's.
  const TOpenedSettings wide =
      TSession::OpenSettings(Bytes(Ppm(Good)), "good.ppm", {500, 500, 500, 250});
  EXPECT_EQ(wide.Notice,
            "In 'good.ppm' the upper y limit is 3.5; leaving x from, x to or y from sets it to "
            "0.00 for the view's shape.");
}

// A file that cannot be read is named as both front ends name it, quoted.
TEST(SessionSettingsTest, SaysWhyAFileCannotBeOpened) {
  const TViewSizes view{500, 500, 500, 500};
  const TOpenedSettings text = TSession::OpenSettings(Bytes("alfa=30"), "notes.txt", view);
  EXPECT_FALSE(text.Texts.has_value());
  EXPECT_EQ(text.Why,
            "cannot open the settings of 'notes.txt': the file is neither a PNG nor a PPM "
            "picture.");
  EXPECT_EQ(TSession::OpenSettingsFile("/nonexistent/kestrune/x.png", view).Why,
            "cannot open the settings of '/nonexistent/kestrune/x.png': No such file or "
            "directory.");
  EXPECT_EQ(TSession::CannotOpen("a.png", "the browser could not read it"),
            "cannot open the settings of 'a.png': the browser could not read it.");
  EXPECT_EQ(TSession::TooLargeToOpen("big.png", LargestOpenedPicture), "");
  EXPECT_EQ(TSession::TooLargeToOpen("big.png", LargestOpenedPicture + 1),
            "cannot open the settings of 'big.png': the file is larger than 64 MiB, more than a "
            "Kestrune picture with its settings needs.");
}

}  // namespace
}  // namespace kestrune
