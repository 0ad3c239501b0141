#include "plot/PlotRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/ArithmeticFault.h"
#include "engine/PackedImage.h"
#include "plot/RunEntries.h"
#include "tests/engine/TestRaster.h"

namespace kestrune {
namespace {

using testing::PixelAt;
using testing::TRgb;

constexpr TRgb White{255, 255, 255};
constexpr TRgb Red{200, 0, 0};
constexpr TRgb Green{0, 200, 0};

// What one curve did: its colour, how many points it had and which pixels it changed.
struct TCurve {
  TRgb colour;
  int points = 0;
  std::vector<TScreenPoint> changed;
};

// A host that watches the run curve by curve. The point buffer is filled with a marker before
// each curve, so the number of points the curve used can be read off afterwards.
class TRecordingHost : public TPlotHost {
 public:
  explicit TRecordingHost(TDrawState& state, TMemoryImage& image) : state_(state), image_(image) {
    MarkPointBuffer();
  }

  void ShowView() override {
    calls.push_back("show");
    shownOver = image_.Bytes();
    // The run clears the raster to white next; each curve is compared with what came before it.
    lastRepaint.assign(image_.Bytes().size(), 255);
  }

  void RepaintView() override {
    // A run that should have ended long ago is stopped here rather than left to hang.
    if (curves.size() > 10000) throw std::runtime_error("the run does not end");
    calls.push_back("repaint");
    TCurve curve;
    curve.colour = {state_.PenR, state_.PenG, state_.PenB};
    while (curve.points < PointBufferSize && !std::isnan(state_.Points[curve.points].x))
      ++curve.points;
    const std::vector<std::uint8_t>& now = image_.Bytes();
    if (lastRepaint.size() == now.size()) {
      for (int y = 0; y < image_.Height(); ++y)
        for (int x = 0; x < image_.Width(); ++x) {
          const std::size_t at = (std::size_t(y) * image_.Width() + x) * 3;
          if (!std::equal(now.begin() + at, now.begin() + at + 3, lastRepaint.begin() + at))
            curve.changed.push_back({x, y});
        }
    }
    curves.push_back(curve);
    lastRepaint = now;
    MarkPointBuffer();
  }

  void ProcessEvents() override {
    calls.push_back("events");
    if (onEvents) onEvents();
  }

  TStalledFamilyAction FamilyStalled(TFamily family) override {
    stalled.push_back(family);
    return keepDrawingStalled-- > 0 ? TStalledFamilyAction::KeepDrawing
                                    : TStalledFamilyAction::EndFamily;
  }

  // Curves grouped into runs of the same colour and point count, e.g. "50 red x 51, ...".
  std::string Summary() const {
    std::ostringstream text;
    for (std::size_t i = 0; i < curves.size();) {
      std::size_t j = i;
      while (j < curves.size() && curves[j].colour == curves[i].colour &&
             curves[j].points == curves[i].points)
        ++j;
      if (i > 0) text << ", ";
      text << j - i << " " << ColourName(curves[i].colour) << " x " << curves[i].points;
      i = j;
    }
    return text.str();
  }

  std::vector<std::string> calls;
  std::vector<TCurve> curves;
  std::vector<TFamily> stalled;
  std::vector<std::uint8_t> shownOver;    // the raster as it was when the run showed the view
  std::vector<std::uint8_t> lastRepaint;  // the raster at the last repaint
  std::function<void()> onEvents;
  int keepDrawingStalled = 0;

 private:
  static std::string ColourName(const TRgb& colour) {
    if (colour == Red) return "red";
    if (colour == Green) return "green";
    return "other";
  }

  void MarkPointBuffer() {
    const double marker = std::numeric_limits<double>::quiet_NaN();
    state_.Points.fill({marker, marker, marker});
  }

  TDrawState& state_;
  TMemoryImage& image_;
};

// A 500 by 500 view, grey before the run so that the run's clear shows.
struct TView {
  TMemoryImage image;
  TDrawState state{image};
  TRecordingHost host{state, image};

  TView() {
    state.SetImageSize(500, 500);
    state.ClearImage(128, 128, 128);
  }

  void Run(const TRunEntries& entries) { PlotRun(state, entries, host); }

  std::set<std::string> Colours() const {
    std::set<std::string> colours;
    for (int y = 0; y < 500; ++y)
      for (int x = 0; x < 500; ++x) {
        const TRgb pixel = PixelAt(image, x, y);
        colours.insert(pixel == White   ? "white"
                       : pixel == Red   ? "red"
                       : pixel == Green ? "green"
                                        : "other");
      }
    return colours;
  }
};

TRunEntries WithRanges(double fi1, double fi2, double psi1, double psi2) {
  TRunEntries entries;
  entries.Fi1 = fi1;
  entries.Fi2 = fi2;
  entries.Psi1 = psi1;
  entries.Psi2 = psi2;
  return entries;
}

struct TBox {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

TBox BoundingBox(const std::vector<TScreenPoint>& pixels) {
  TBox box;
  for (const TScreenPoint& p : pixels) {
    box.left = std::min(box.left, p.x);
    box.right = std::max(box.right, p.x);
    box.top = std::min(box.top, p.y);
    box.bottom = std::max(box.bottom, p.y);
  }
  return box;
}

TEST(PlotRun, DefaultEntriesDrawFiftyMeridiansThenFiftyOneParallels) {
  TView view;
  view.Run({});
  EXPECT_EQ(view.host.Summary(), "50 red x 51, 51 green x 50");
  EXPECT_TRUE(view.host.stalled.empty());
  EXPECT_EQ(view.Colours(), (std::set<std::string>{"white", "red", "green"}));

  // The first meridian (fi = 0) lies in the plane x = 0, the half of which with y >= 0 shows to
  // the right of the centre. It runs from the north pole down to where it touches the outline.
  const TBox first = BoundingBox(view.host.curves.front().changed);
  EXPECT_EQ(first.left, 250);
  EXPECT_NEAR(first.right, 250 + 500.0 / 7 * 3 * 0.8660, 1.0);
  EXPECT_EQ(first.top, 49);
  EXPECT_NEAR(first.bottom, 250 + 500.0 / 7 * 3 * std::hypot(0.9397, 0.1710), 1.0);

  // The parallels at psi = -1.57 and +1.57 (first and last green curve) shrink to a dot at the
  // bottom and the top pole.
  for (const std::size_t index : {std::size_t{50}, std::size_t{100}}) {
    const TBox pole = BoundingBox(view.host.curves[index].changed);
    EXPECT_LE(pole.right - pole.left, 1) << "curve " << index;
    EXPECT_LE(pole.bottom - pole.top, 1) << "curve " << index;
    EXPECT_NEAR(pole.top, index == 50 ? 451 : 49, 1) << "curve " << index;
  }

  // Nothing lies outside the sphere's outline, a circle of 3 * 500 / 7 pixels.
  for (const TCurve& curve : view.host.curves)
    for (const TScreenPoint& p : curve.changed)
      ASSERT_LE(std::hypot(p.x - 250, p.y - 250), 3 * 500.0 / 7 + 1) << p.x << "," << p.y;
}

TEST(PlotRun, ShowsTheViewFirstThenRepaintsAndLetsEventsRunAfterEachCurve) {
  TView view;
  view.Run({});
  ASSERT_EQ(view.host.calls.size(), 1u + 2 * 101);
  EXPECT_EQ(view.host.calls[0], "show");
  for (std::size_t i = 1; i < view.host.calls.size(); i += 2) {
    ASSERT_EQ(view.host.calls[i], "repaint") << "call " << i;
    ASSERT_EQ(view.host.calls[i + 1], "events") << "call " << i + 1;
  }
  // The view was shown before the raster was cleared.
  EXPECT_EQ(view.host.shownOver, std::vector<std::uint8_t>(500 * 500 * 3, 128));
}

TEST(PlotRun, PsiBandFromZeroToHalf) {
  TView view;
  TRunEntries entries;
  entries.Psi1 = 0;
  entries.Psi2 = 0.5;
  view.Run(entries);
  // psi = 0, 0.01, ..., 0.49: the value that would reach 0.5 comes out just above it.
  EXPECT_EQ(view.host.Summary(), "50 red x 50, 50 green x 50");
  // The band reaches from the equator (at most 3 * |sin Beta| below the centre) up to
  // psi = 0.49, well short of the poles at rows 49 and 451.
  TBox all;
  for (const TCurve& curve : view.host.curves) {
    const TBox box = BoundingBox(curve.changed);
    all = {std::min(all.left, box.left), std::min(all.top, box.top), std::max(all.right, box.right),
           std::max(all.bottom, box.bottom)};
  }
  EXPECT_NEAR(all.bottom, 250 + 3 * 0.3420 * 500 / 7, 1.0);
  EXPECT_GT(all.top, 85);
  EXPECT_LT(all.top, 100);
}

TEST(PlotRun, StepIsTheDoubleNearestToAFiftiethOfTheRange) {
  // A fiftieth of 2.57 computed as a plain double product comes out one bit low, and the 51st
  // value of fi would then stop just short of 2.57 and be left out.
  TView view;
  view.Run(WithRanges(0, 2.57, -1.57, 1.57));
  EXPECT_EQ(view.host.Summary(), "51 red x 51, 51 green x 51");
}

struct TReversedCase {
  const char* name;
  TRunEntries entries;
  const char* summary;
  std::set<std::string> colours;
};

void PrintTo(const TReversedCase& row, std::ostream* out) { *out << row.name; }

class ReversedRanges : public ::testing::TestWithParam<TReversedCase> {};

// A negative step gives curves of one point, which draw nothing, and families of one curve.
TEST_P(ReversedRanges, GiveOneCurveFamiliesAndOnePointCurves) {
  const TReversedCase& reversed = GetParam();
  TView view;
  view.Run(reversed.entries);
  EXPECT_EQ(view.host.Summary(), reversed.summary);
  EXPECT_EQ(view.Colours(), reversed.colours);
  EXPECT_TRUE(view.host.stalled.empty());
}

INSTANTIATE_TEST_SUITE_P(PlotRun, ReversedRanges,
                         ::testing::Values(TReversedCase{"fi",
                                                         WithRanges(6.28, 0, -1.57, 1.57),
                                                         "1 red x 51, 51 green x 1",
                                                         {"white", "red"}},
                                           TReversedCase{"psi",
                                                         WithRanges(0, 6.28, 1.57, -1.57),
                                                         "50 red x 1, 1 green x 50",
                                                         {"white", "green"}},
                                           TReversedCase{"both",
                                                         WithRanges(6.28, 0, 1.57, -1.57),
                                                         "1 red x 1, 1 green x 1",
                                                         {"white"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlotRun, ReversedFiDrawsTheMeridianAtTheLowerLimit) {
  // The one red curve is the same as the first curve of a run that starts at the same fi.
  TView reversed;
  reversed.Run(WithRanges(2, 1, -1.57, 1.57));
  TView forward;
  forward.Run(WithRanges(2, 3, -1.57, 1.57));
  ASSERT_FALSE(reversed.host.curves.front().changed.empty());
  EXPECT_EQ(reversed.host.curves.front().changed, forward.host.curves.front().changed);
}

struct TFaultCase {
  const char* name;
  TRunEntries entries;
  FaultKind kind;
  std::size_t curvesBeforeFault;
};

void PrintTo(const TFaultCase& row, std::ostream* out) { *out << row.name; }

class FaultsDuringARun : public ::testing::TestWithParam<TFaultCase> {};

// A fault stops the run where it happens; what was drawn up to there stays in the raster.
TEST_P(FaultsDuringARun, StopItAndKeepWhatWasDrawn) {
  const TFaultCase& fault = GetParam();
  TView view;
  try {
    view.Run(fault.entries);
    FAIL() << "no fault";
  } catch (const ArithmeticFault& raised) {
    EXPECT_EQ(raised.Kind(), fault.kind);
  }
  EXPECT_EQ(view.host.curves.size(), fault.curvesBeforeFault);
  if (fault.curvesBeforeFault == 0) {
    EXPECT_EQ(view.Colours(), (std::set<std::string>{"white"})) << "the clear stays";
  } else {
    EXPECT_FALSE(view.host.curves.back().changed.empty());
    EXPECT_EQ(view.image.Bytes(), view.host.lastRepaint);
  }
}

TRunEntries With(std::function<void(TRunEntries&)> change) {
  TRunEntries entries;
  change(entries);
  return entries;
}

INSTANTIATE_TEST_SUITE_P(
    PlotRun, FaultsDuringARun,
    ::testing::Values(
        TFaultCase{"ZeroWidthWindow", With([](TRunEntries& e) { e.X2 = e.X1; }),
                   FaultKind::DivisionByZero, 0},
        TFaultCase{"ZeroHorizontalAngle", With([](TRunEntries& e) { e.Alfa = 0; }),
                   FaultKind::DivisionByZero, 0},
        TFaultCase{"PixelBeyondThirtyTwoBits", With([](TRunEntries& e) {
                     e.X1 = 0;
                     e.X2 = 1e-300;
                   }),
                   FaultKind::InvalidOperation, 0},
        // The second point of the first curve has psi = 2e38, too large for a 6-byte real.
        TFaultCase{"PsiBeyondSixByteRange", With([](TRunEntries& e) { e.Psi2 = 1e40; }),
                   FaultKind::Overflow, 0},
        // The first meridian is drawn; the second one, at fi = 2e38, faults at its first point.
        TFaultCase{"FiBeyondSixByteRange", With([](TRunEntries& e) { e.Fi2 = 1e40; }),
                   FaultKind::Overflow, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlotRun, CurveThatNeverPassesItsLimitEndsAt801Points) {
  // With Psi1 = Psi2 every meridian would go on for ever at one point; the buffer ends it.
  TView view;
  view.Run(WithRanges(0, 6.28, 0.5, 0.5));
  EXPECT_EQ(view.host.Summary(), "50 red x 801, 1 green x 50");
  // 801 copies of one point make one pixel.
  for (std::size_t i = 0; i < 50; ++i) EXPECT_EQ(view.host.curves[i].changed.size(), 1u) << i;
  EXPECT_EQ(view.host.stalled, (std::vector<TFamily>{TFamily::ConstantPsi}));
}

struct TStallCase {
  const char* name;
  TRunEntries entries;
  std::vector<TFamily> families;
  const char* summary;
};

void PrintTo(const TStallCase& stall, std::ostream* out) { *out << stall.name; }

class StalledFamilies : public ::testing::TestWithParam<TStallCase> {};

// A family whose running value does not move would never end. The host is asked after each of
// its curves; this host ends it at once, and the run goes on with the next family.
TEST_P(StalledFamilies, AskTheHostAndEndWhenItSaysSo) {
  const TStallCase& stall = GetParam();
  TView view;
  view.Run(stall.entries);
  EXPECT_EQ(view.host.stalled, stall.families);
  EXPECT_EQ(view.host.Summary(), stall.summary);
}

INSTANTIATE_TEST_SUITE_P(
    PlotRun, StalledFamilies,
    ::testing::Values(TStallCase{"EqualFiLimits",
                                 WithRanges(1, 1, -1.57, 1.57),
                                 {TFamily::ConstantFi},
                                 "1 red x 51, 51 green x 801"},
                      // Near 1e17 doubles are 16 apart; a step of 0.32 is lost in the addition.
                      TStallCase{"FiStepTooSmallToMove",
                                 WithRanges(1e17, 1e17 + 16, -1.57, 1.57),
                                 {TFamily::ConstantFi},
                                 "1 red x 51, 51 green x 801"},
                      TStallCase{"EqualPsiLimits",
                                 WithRanges(0, 6.28, -1, -1),
                                 {TFamily::ConstantPsi},
                                 "50 red x 801, 1 green x 50"},
                      TStallCase{"BothStalled",
                                 WithRanges(2, 2, 1, 1),
                                 {TFamily::ConstantFi, TFamily::ConstantPsi},
                                 "1 red x 801, 1 green x 801"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlotRun, StalledFamilyKeepsDrawingWithEventsWhileTheHostSaysSo) {
  TView view;
  view.host.keepDrawingStalled = 4;
  view.Run(WithRanges(1, 1, -1.57, 1.57));
  EXPECT_EQ(view.host.Summary(), "5 red x 51, 51 green x 801");
  EXPECT_EQ(view.host.stalled.size(), 5u);
  EXPECT_EQ(std::count(view.host.calls.begin(), view.host.calls.end(), "events"), 5 + 51);
}

struct TNestedCase {
  const char* name;
  std::size_t curvesBeforeSecondStart;
  const char* summary;
};

void PrintTo(const TNestedCase& row, std::ostream* out) { *out << row.name; }

class SecondStartDuringARun : public ::testing::TestWithParam<TNestedCase> {};

// Start pressed while the run lets events run starts a second run on the same state. The first
// then finds its running value past the limit: in the red family it goes on to draw the green
// family again in full, in the green family it ends.
TEST_P(SecondStartDuringARun, SharesTheStateWithTheFirst) {
  const TNestedCase& nested = GetParam();
  TView view;
  bool started = false;
  view.host.onEvents = [&] {
    if (started || view.host.curves.size() != nested.curvesBeforeSecondStart) return;
    started = true;
    PlotRun(view.state, 30, 20, view.host);
  };
  view.Run({});
  EXPECT_TRUE(started);
  EXPECT_EQ(view.host.Summary(), nested.summary);
}

INSTANTIATE_TEST_SUITE_P(
    PlotRun, SecondStartDuringARun,
    ::testing::Values(TNestedCase{"InRedFamily", 3, "53 red x 51, 102 green x 50"},
                      TNestedCase{"InGreenFamily", 53,
                                  "50 red x 51, 3 green x 50, 50 red x 51, 51 green x 50"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrune
