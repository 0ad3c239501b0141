#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/DrawState.h"

namespace kestrune {
namespace {

// A raster whose rows lie 7 bytes apart beyond their pixels, with the gaps filled with a byte
// that no clear writes, as a platform bitmap pads its rows.
class TPaddedImage final : public TRasterImage {
 public:
  static constexpr std::uint8_t Gap = 0xAB;

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  std::uint8_t* ScanLine(int y) override { return bytes.data() + Stride() * y; }
  void SetPanelSize(int, int) override {}
  void ReleaseImageAlignment() override {}
  void NewRaster() override {}
  void SetRasterSize(int width, int height) override {
    width_ = width;
    height_ = height;
    bytes.assign(Stride() * height, Gap);
  }
  void SetImageControlSize(int, int) override {}
  void ShowImage() override {}

  std::size_t Stride() const { return 3 * std::size_t(width_) + 7; }

  std::vector<std::uint8_t> bytes;

 private:
  int width_ = 0, height_ = 0;
};

struct TColour {
  std::uint8_t r, g, b;
};

// Every width up to three blocks of 16 pixels and a little beyond, in grey and in colours, so
// that each way of writing a row meets every length of a row's last piece.
TEST(ClearImage, WritesEveryPixelOfEveryRowAndNothingBetweenRows) {
  const TColour colours[] = {{255, 255, 255}, {0, 0, 0}, {200, 0, 0}, {1, 2, 3}, {7, 7, 8}};
  for (int width = 1; width <= 53; ++width) {
    for (const TColour& colour : colours) {
      TPaddedImage image;
      TDrawState state(image);
      state.SetImageSize(width, 3);
      state.ClearImage(colour.r, colour.g, colour.b);
      for (std::size_t i = 0; i < image.bytes.size(); ++i) {
        const std::size_t column = i % image.Stride();
        const std::uint8_t expected = column >= 3 * std::size_t(width) ? TPaddedImage::Gap
                                      : column % 3 == 0                ? colour.b
                                      : column % 3 == 1                ? colour.g
                                                                       : colour.r;
        ASSERT_EQ(image.bytes[i], expected)
            << "width " << width << ", colour " << int(colour.r) << "," << int(colour.g) << ","
            << int(colour.b) << ", byte " << i;
      }
    }
  }
}

}  // namespace
}  // namespace kestrune
