/*
 * Checks with tables of rows how many device pixels a side one picture pixel gets, and how zoom
 * steps move on from there. The first suite tests ActualPixelsBlock alone; the second feeds its
 * result into ZoomedBy, so a wrong block can fail rows of both.
 */
#include "session/ViewRules.h"

#include <gtest/gtest.h>

#include <limits>

namespace kestrune {
namespace {

// At 500 a side, blocks of 2 and 3 need 1000 and 1500 device pixels, the limits the room rows sit
// on or just miss.
constexpr TPixelSize Picture{500, 500};

struct TActualPixels {
  // Becomes part of the test's name, so it must be unique within its suite and hold only letters,
  // digits and underscores: 1.25 is written 1_25.
  const char* name;
  double ratio;
  TPixelSize room;  // in device pixels
  int expected;
};

class ActualPixelsTest : public testing::TestWithParam<TActualPixels> {};

TEST_P(ActualPixelsTest, WholeDevicePixelsThatFit) {
  const TActualPixels& row = GetParam();
  EXPECT_EQ(ActualPixelsBlock(row.ratio, Picture, row.room), row.expected);
}

// A fraction is dropped, so 1.75 gives 1 despite ample room, yet 1.9999999 counts as 2. Both sides
// must fit: 1000x999 takes the block from 2 down to 1. With no room, or a ratio that is NaN or
// below 1, the block is still 1.
INSTANTIATE_TEST_SUITE_P(
    Screens, ActualPixelsTest,
    testing::Values(TActualPixels{"at_1", 1.0, {1920, 1080}, 1},
                    TActualPixels{"at_1_25", 1.25, {1920, 1080}, 1},
                    TActualPixels{"at_1_5", 1.5, {1920, 1080}, 1},
                    TActualPixels{"at_1_75", 1.75, {3840, 2160}, 1},
                    TActualPixels{"at_2_where_1000_fit", 2.0, {1000, 1000}, 2},
                    TActualPixels{"at_2_one_short", 2.0, {1000, 999}, 1},
                    TActualPixels{"at_2_a_hair_below", 1.9999999, {1920, 1080}, 2},
                    TActualPixels{"phone_at_2_625", 2.625, {1024, 2216}, 2},
                    TActualPixels{"phone_at_3", 3.0, {1170, 2532}, 2},
                    TActualPixels{"at_3_where_1500_fit", 3.0, {1500, 1500}, 3},
                    TActualPixels{"at_3_one_short", 3.0, {1499, 2000}, 2},
                    TActualPixels{"room_for_none", 2.0, {10, 10}, 1},
                    TActualPixels{"no_room", 2.0, {0, 0}, 1},
                    TActualPixels{"below_1", 0.5, {1920, 1080}, 1},
                    TActualPixels{
                        "not_a_ratio", std::numeric_limits<double>::quiet_NaN(), {1920, 1080}, 1},
                    TActualPixels{"beyond_the_largest_zoom", 40.0, {100000, 100000}, LargestZoom}),
    [](const testing::TestParamInfo<TActualPixels>& info) { return info.param.name; });

// Steps on a screen of `ratio` with room for the picture at every block up to the ratio, unless
// `room` says less.
struct TZoomStep {
  const char* name;
  // Zoom 1 stands for the block itself; a larger zoom is its own count of device pixels.
  int zoom;
  double ratio;
  int steps;
  int expected;
  // Fits 200 blocks a side, so the ratio alone decides unless a row gives less.
  TPixelSize room = {100000, 100000};
};

class ZoomStepTest : public testing::TestWithParam<TZoomStep> {};

TEST_P(ZoomStepTest, GoesByWholeDevicePixels) {
  const TZoomStep& step = GetParam();
  EXPECT_EQ(ZoomedBy(step.zoom, ActualPixelsBlock(step.ratio, Picture, step.room), step.steps),
            step.expected);
}

// With block 2, one step in from zoom 1 gives 3, and one step out from 3 returns to 1, since 2
// would look the same as zoom 1.
INSTANTIATE_TEST_SUITE_P(
    Steps, ZoomStepTest,
    testing::Values(TZoomStep{"in_at_1", 1, 1.0, 1, 2}, TZoomStep{"in_at_1_5", 1, 1.5, 1, 2},
                    TZoomStep{"in_at_2", 1, 2.0, 1, 3}, TZoomStep{"in_at_2_625", 1, 2.625, 1, 3},
                    TZoomStep{"out_to_ratio_at_2", 3, 2.0, -1, 1},
                    TZoomStep{"out_at_1_5", 2, 1.5, -1, 1}, TZoomStep{"out_below_1", 1, 1.0, -3, 1},
                    TZoomStep{"in_past_largest", 15, 1.0, 5, LargestZoom},
                    TZoomStep{"four_in_at_1", 1, 1.0, 4, 5}, TZoomStep{"in_at_1_25", 1, 1.25, 1, 2},
                    TZoomStep{"in_at_1_75", 1, 1.75, 1, 2},
                    // One more device pixel than zoom 1's block, where the screen has no room
                    // for the picture at the ratio.
                    TZoomStep{"in_at_2_without_room", 1, 2.0, 1, 2, {1920, 900}},
                    TZoomStep{"in_at_3_with_room_for_2", 1, 3.0, 1, 3, {1200, 1200}},
                    TZoomStep{"out_to_block_at_3", 3, 3.0, -1, 1, {1200, 1200}}),
    [](const testing::TestParamInfo<TZoomStep>& info) { return info.param.name; });

}  // namespace
}  // namespace kestrune
