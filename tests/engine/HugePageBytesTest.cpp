// The renderer's raster, a packed image on huge-page bytes: its rows, its alignment, and a second
// size replacing the first.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>

#include "engine/DrawState.h"
#include "engine/HugePageBytes.h"

namespace kestrune {
namespace {

struct TSizeCase {
  const char* name;
  int width, height;
};

void PrintTo(const TSizeCase& row, std::ostream* out) { *out << row.name; }

class HugePageBytesSizes : public ::testing::TestWithParam<TSizeCase> {};

// Every byte of every row is the raster's own: clearing writes all of them, and rows follow
// each other with no gap and no overlap.
TEST_P(HugePageBytesSizes, HoldRowsOfThreeBytesAPixelThatClearImageFills) {
  const TSizeCase& size = GetParam();
  TBlockImage image;
  TDrawState state(image);
  state.SetImageSize(size.width, size.height);
  ASSERT_EQ(image.Width(), size.width);
  ASSERT_EQ(image.Height(), size.height);
  state.ClearImage(200, 10, 1);
  for (int y = 0; y < size.height; ++y) {
    ASSERT_EQ(image.ScanLine(y), image.ScanLine(0) + std::size_t(y) * 3 * size.width);
    const std::uint8_t* row = image.ScanLine(y);
    for (int x = 0; x < size.width; ++x)
      ASSERT_TRUE(row[3 * x] == 1 && row[3 * x + 1] == 10 && row[3 * x + 2] == 200)
          << "pixel " << x << ", " << y;
  }
}

// 2 MiB is one huge page: a raster of that size or more starts on a huge-page boundary, so
// that the kernel can back it with huge pages from its first byte.
TEST_P(HugePageBytesSizes, StartOnAHugePageBoundary) {
  const TSizeCase& size = GetParam();
  TBlockImage image;
  image.SetRasterSize(size.width, size.height);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(image.ScanLine(0)) % (std::uintptr_t{2} << 20), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    HugePageBytes, HugePageBytesSizes,
    ::testing::Values(TSizeCase{"OnePixel", 1, 1}, TSizeCase{"OddWidth", 7, 3},
                      TSizeCase{"Default", 500, 500},
                      // 1398101 bytes on each side of 2 MiB and 4 KiB boundaries.
                      TSizeCase{"JustBelowAHugePage", 699050, 1},
                      TSizeCase{"JustAboveAHugePage", 699051, 1}, TSizeCase{"Large", 2000, 2000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HugePageBytes, EmptyOrNegativeSizeHoldsNothing) {
  for (const auto& [width, height] : {std::pair{0, 5}, {5, 0}, {-3, 4}, {4, -3}}) {
    TBlockImage image;
    TDrawState state(image);
    state.SetImageSize(width, height);
    state.ClearImage(1, 2, 3);
    EXPECT_EQ(image.Width() * image.Height(), 0) << width << "x" << height;
    // No block is mapped at all: where row 0 would start is null.
    EXPECT_EQ(image.ScanLine(0), nullptr) << width << "x" << height;
  }
}

TEST(HugePageBytes, ASecondSizeReplacesTheFirst) {
  TBlockImage image;
  TDrawState state(image);
  state.SetImageSize(300, 200);
  state.ClearImage(0, 0, 0);
  state.SetImageSize(40, 900);
  state.ClearImage(255, 255, 255);
  EXPECT_EQ(image.Width(), 40);
  EXPECT_EQ(image.Height(), 900);
  EXPECT_TRUE(std::all_of(image.ScanLine(0), image.ScanLine(0) + 40 * 900 * 3,
                          [](std::uint8_t byte) { return byte == 255; }));
}

}  // namespace
}  // namespace kestrune
