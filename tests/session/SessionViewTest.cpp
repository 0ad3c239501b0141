#include "session/SessionView.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>

#include "plot/PanelWords.h"
#include "plot/RunEntries.h"
#include "plot/RunReplay.h"
#include "plot/RunWords.h"

namespace kestrune {
namespace {

TBoxTexts InitialTexts() {
  TBoxTexts texts;
  for (std::size_t i = 0; i < RunEntryTable.size(); ++i) texts[i] = RunEntryTable[i].InitialText;
  return texts;
}

// The page's view of the initial picture, drawn to its end.
class SessionViewTest : public ::testing::Test {
 protected:
  void DrawInitialPicture() {
    ASSERT_TRUE(view.Start(InitialTexts()));
    while (view.Session().Step().State == TRunState::Drawing) {
    }
  }

  // Whether the RGBA bytes hold red, green, blue of the picture the runs drew, all opaque.
  bool RgbaIsThePicture() const {
    const std::string rgb = view.Rgb();
    for (std::size_t i = 0; i < rgb.size() / 3; ++i)
      for (std::size_t k = 0; k < 3; ++k)
        if (view.Rgba()[4 * i + k] != static_cast<std::uint8_t>(rgb[3 * i + k]) ||
            view.Rgba()[4 * i + 3] != 255)
          return false;
    return true;
  }

  TSessionView view{500, 500};
};

TEST_F(SessionViewTest, TakesWhatChangedAsRgba) {
  // The white raster first, whole; then nothing until a run draws.
  EXPECT_EQ(view.TakeChanged(), (TPixelBox{0, 0, 500, 500}));
  EXPECT_EQ(view.TakeChanged(), TPixelBox{});
  // The run clears the raster and draws its first curve on it; the second curve's box is its own.
  ASSERT_TRUE(view.Start(InitialTexts()));
  view.Session().Step();
  EXPECT_EQ(view.TakeChanged(), (TPixelBox{0, 0, 500, 500}));
  ASSERT_EQ(view.Session().Step().State, TRunState::Drawing);
  const TPixelBox curve = view.TakeChanged();
  EXPECT_GT(curve.Width, 0);
  EXPECT_GT(curve.Height, 0);
  EXPECT_LT(curve.Width * curve.Height, 500 * 250);
  while (view.Session().Step().State == TRunState::Drawing) {
  }
  view.TakeChanged();
  EXPECT_TRUE(RgbaIsThePicture());
  EXPECT_EQ(view.TakeChanged(), TPixelBox{});

  // The replay shows its own raster, whole at each move; closed, the picture comes back whole.
  ASSERT_TRUE(view.OpenReplay());
  EXPECT_EQ(view.TakeChanged(), (TPixelBox{0, 0, 500, 500}));
  view.ReplayMove(TReplayMove::Home);
  EXPECT_EQ(view.TakeChanged(), (TPixelBox{0, 0, 500, 500}));
  EXPECT_EQ(view.Rgba()[4 * (451 * 500 + 250)], 255);  // white before the first write
  // Play: a frame that owes no step leaves the raster shown; one that takes a step shows it.
  TReplayPlayer player;
  EXPECT_FALSE(view.ReplayPlay(player, 1, 200, TReplayMove::PixelForward));  // 0.2 of a step
  EXPECT_EQ(view.TakeChanged(), TPixelBox{});
  EXPECT_FALSE(view.ReplayPlay(player, 4, 200, TReplayMove::PixelForward));
  EXPECT_EQ(view.Replay()->Position(), 1u);
  EXPECT_EQ(view.TakeChanged(), (TPixelBox{0, 0, 500, 500}));
  view.CloseReplay();
  EXPECT_EQ(view.TakeChanged(), (TPixelBox{0, 0, 500, 500}));
  EXPECT_TRUE(RgbaIsThePicture());
}

TEST_F(SessionViewTest, SaysWhyTheReplayDoesNotOpen) {
  EXPECT_FALSE(view.OpenReplay());
  EXPECT_EQ(view.ReplayWhy(), NoReplayLine(TNoReplay::NoFinishedRun));
  ASSERT_TRUE(view.Start(InitialTexts()));
  view.Session().Step();
  EXPECT_FALSE(view.OpenReplay());
  EXPECT_EQ(view.ReplayWhy(), NoReplayLine(TNoReplay::RunDrawing));
  while (view.Session().Step().State == TRunState::Drawing) {
  }
  EXPECT_TRUE(view.OpenReplay());
  EXPECT_EQ(view.ReplayWhy(), "");
  // A Start with no run drawing closes it.
  ASSERT_TRUE(view.Start(InitialTexts()));
  EXPECT_EQ(view.Replay(), nullptr);
}

TEST_F(SessionViewTest, ListsEveryWriteOfAPixelWithTheReplayOpenOrNot) {
  EXPECT_TRUE(view.WriteList({250, 451}).empty());
  DrawInitialPicture();
  // Near the lower pole, where 99 lines meet: more than the readout names.
  const std::vector<TWordLine> closed = view.WriteList({250, 451});
  EXPECT_EQ(closed.size(), 99u);
  EXPECT_GT(closed.size(), ListedPixelWrites);
  ASSERT_TRUE(view.OpenReplay());
  view.ReplaySeek(1);
  EXPECT_EQ(view.WriteList({250, 451}), closed);
  EXPECT_EQ(view.WriteList({250, 451}), WriteListLines(*view.Replay(), {250, 451}));
  EXPECT_EQ(closed.front().Event, 1u);
  EXPECT_TRUE(view.WriteList({-1, 451}).empty());
  EXPECT_TRUE(view.WriteList({500, 0}).empty());
  // At event 1 the readout speaks of the one write so far and the marks show its pixel.
  EXPECT_FALSE(view.Readout({250, 451}).empty());
  EXPECT_TRUE(view.Readout({500, 451}).empty());
  const std::vector<TMarkShape> marks = view.ReplayMarks({-1, -1});
  ASSERT_FALSE(marks.empty());
  EXPECT_EQ(marks.back().Role, TMarkRole::CurrentPixel);
  EXPECT_EQ(marks.back().Points, (std::vector<TRasterPoint>{{250, 451}, {251, 452}}));
  // Past the end: the last event.
  view.ReplaySeek(SIZE_MAX);
  EXPECT_EQ(view.Replay()->Position(), view.Replay()->Steps());
}

// The upper y limit that keeps the client area's shape: Y2 = Hc (X2 - X1) / Wc + Y1, worked by
// hand: a 400 x 200 area, X from 0 to 10 and Y1 = 1 give 200 * 10 / 400 + 1 = 6; the page's
// 500 x 500 square with X from -2 to 3 and Y1 = -1 gives 5 - 1 = 4.
TEST(ViewShapeY2Rule, KeepsTheClientAreasShape) {
  EXPECT_DOUBLE_EQ(ViewShapeY2Rule({500, 500, 400, 200})(0, 10, 1), 6);
  EXPECT_DOUBLE_EQ(ViewShapeY2Rule({100, 100, 500, 500})(-2, 3, -1), 4);
}

// Why a front end has no trace to save, and the entries a link of the view carries.
TEST_F(SessionViewTest, SaysWhyThereIsNoTraceAndWhichEntriesALinkCarries) {
  EXPECT_EQ(view.Session().TraceWhy(), NoTraceLine(TNoTrace::NoFinishedRun));
  TBoxTexts texts = InitialTexts();
  texts[0] = "-3";
  EXPECT_TRUE(view.Session().LinkEntries(texts).X1 == Extended(-3));
  EXPECT_TRUE(view.Session().LinkEntries(std::nullopt).X1 == TRunEntries{}.X1);

  ASSERT_TRUE(view.Start(InitialTexts()));
  ASSERT_EQ(view.Session().Step().State, TRunState::Drawing);
  EXPECT_EQ(view.Session().TraceWhy(), NoTraceLine(TNoTrace::RunDrawing));
  while (view.Session().Step().State == TRunState::Drawing) {
  }
  EXPECT_EQ(view.Session().TraceWhy(), "");
  // The picture's own entries, whatever the boxes hold now.
  EXPECT_TRUE(view.Session().LinkEntries(texts).X1 == TRunEntries{}.X1);
}

}  // namespace
}  // namespace kestrune
