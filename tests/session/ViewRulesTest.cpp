#include "session/ViewRules.h"

#include <gtest/gtest.h>

namespace kestrune {
namespace {

struct TZoomStep {
  const char* name;
  int zoom;
  double ratio;
  int steps;
  int expected;
};

class ZoomStepTest : public testing::TestWithParam<TZoomStep> {};

TEST_P(ZoomStepTest, GoesByWholeDevicePixels) {
  const TZoomStep& step = GetParam();
  EXPECT_EQ(ZoomedBy(step.zoom, step.ratio, step.steps), step.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ZoomStepTest,
    testing::Values(TZoomStep{"in_at_1", 1, 1.0, 1, 2}, TZoomStep{"in_at_1_5", 1, 1.5, 1, 2},
                    TZoomStep{"in_at_2", 1, 2.0, 1, 3}, TZoomStep{"in_at_2_625", 1, 2.625, 1, 3},
                    TZoomStep{"out_to_ratio_at_2", 3, 2.0, -1, 1},
                    TZoomStep{"out_at_1_5", 2, 1.5, -1, 1}, TZoomStep{"out_below_1", 1, 1.0, -3, 1},
                    TZoomStep{"in_past_largest", 15, 1.0, 5, LargestZoom},
                    TZoomStep{"four_in_at_1", 1, 1.0, 4, 5}),
    [](const testing::TestParamInfo<TZoomStep>& info) { return info.param.name; });

}  // namespace
}  // namespace kestrune
