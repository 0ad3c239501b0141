/*
 * Checks how a drawing state sizes and clears its raster, and what it holds before anything is
 * set. SetImageSize must come before ClearImage, since it gives the image its bytes. Most tests
 * read the bytes of an image in memory; the order of the resizing steps is checked with a
 * recording image instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/DrawState.h"
#include "engine/PackedImage.h"

namespace kestrune {
namespace {

TEST(ClearImage, WhiteSetsEveryByteOfA500By500Raster) {
  TMemoryImage image;
  TDrawState state(image);
  state.SetImageSize(500, 500);
  state.ClearImage(255, 255, 255);
  // 500 * 500 pixels at 3 bytes each.
  ASSERT_EQ(image.Bytes().size(), 750000u);
  EXPECT_TRUE(std::all_of(image.Bytes().begin(), image.Bytes().end(),
                          [](std::uint8_t byte) { return byte == 255; }));
}

TEST(ClearImage, StoresBlueGreenRedInMemoryOrder) {
  TMemoryImage image;
  TDrawState state(image);
  // Seven pixels make a row of 21 bytes, not a multiple of four. The loop below steps by 3 through
  // the whole buffer, so padding between rows would break the pattern.
  state.SetImageSize(7, 3);
  state.ClearImage(200, 10, 1);
  for (std::size_t i = 0; i < image.Bytes().size(); i += 3) {
    ASSERT_EQ(image.Bytes()[i], 1) << "byte " << i;
    ASSERT_EQ(image.Bytes()[i + 1], 10) << "byte " << i + 1;
    ASSERT_EQ(image.Bytes()[i + 2], 200) << "byte " << i + 2;
  }
}

TEST(ClearImage, EmptyOrNegativeSizeWritesNothing) {
  for (const auto& [width, height] : {std::pair{0, 5}, {5, 0}, {-3, 4}, {4, -3}}) {
    TMemoryImage image;
    TDrawState state(image);
    // Zero and negative sizes are accepted without a fault and leave no bytes to clear.
    state.SetImageSize(width, height);
    state.ClearImage(1, 2, 3);
    EXPECT_TRUE(image.Bytes().empty()) << width << "x" << height;
  }
}

// Records the steps SetImageSize takes on the image.
class TStepRecorder final : public TRasterImage {
 public:
  std::vector<std::string> steps;
  int width = 0, height = 0;
  // One buffer serves as every scan line, enough for 500 pixels of 3 bytes; what is written there
  // is not checked.
  std::vector<std::uint8_t> row = std::vector<std::uint8_t>(3 * 500);

  int Width() const override { return width; }
  int Height() const override { return height; }
  std::uint8_t* ScanLine(int) override { return row.data(); }
  void SetPanelSize(int w, int h) override { Record("panel", w, h); }
  void ReleaseImageAlignment() override { steps.push_back("image alignment off"); }
  void NewRaster() override { steps.push_back("new raster"); }
  void SetRasterSize(int w, int h) override { Record("raster", w, h); }
  // Width and Height change only at this step, so until then the recorder reports the old size.
  void SetImageControlSize(int w, int h) override {
    Record("image", w, h);
    width = w;
    height = h;
  }
  void ShowImage() override { steps.push_back("show image"); }

 private:
  void Record(const char* what, int w, int h) {
    steps.push_back(std::string(what) + " " + std::to_string(w) + "x" + std::to_string(h));
  }
};

TEST(SetImageSize, TakesItsStepsInOrder) {
  TStepRecorder image;
  TDrawState state(image);
  state.SetImageSize(500, 400);
  // Comparing the whole list catches a step that is missing, repeated or out of place, as well as
  // a wrong size.
  EXPECT_EQ(image.steps, (std::vector<std::string>{"panel 500x400", "image alignment off",
                                                   "new raster", "raster 500x400",
                                                   "image 500x400", "show image"}));
}

TEST(SetImageSize, ImageAndRasterReportTheNewSize) {
  TMemoryImage image;
  TDrawState state(image);
  state.SetImageSize(500, 500);
  EXPECT_EQ(image.Width(), 500);
  EXPECT_EQ(image.Height(), 500);
  state.SetImageSize(3, 2);
  // 3 * 2 pixels * 3 bytes = 18, so the buffer shrinks with the image and its 9-byte rows are not
  // padded.
  EXPECT_EQ(image.Bytes().size(), 18u);
}

TEST(DrawState, StartsZeroFilled) {
  TMemoryImage image;
  const TDrawState state(image);
  for (const double field : {state.X1, state.X2, state.Y1, state.Y2, state.ScaleX, state.ScaleY,
                             state.OffsetX, state.OffsetY, state.Ux, state.Vx, state.Uy, state.Vy,
                             state.Uz, state.Vz, state.Fi1, state.Fi2, state.Fi, state.DFi,
                             state.Psi1, state.Psi2, state.Psi, state.DPsi})
    EXPECT_EQ(field, 0.0);
  EXPECT_EQ(state.PenR + state.PenG + state.PenB, 0);
  // The point buffer has its full length from the start, so tests can fill Points by index without
  // resizing it.
  EXPECT_EQ(state.Points.size(), 801u);
  EXPECT_TRUE(std::all_of(state.Points.begin(), state.Points.end(),
                          [](const TPoint3D& p) { return p.x == 0 && p.y == 0 && p.z == 0; }));
}

}  // namespace
}  // namespace kestrune
