// The animated GIF's own encoder, read back by giflib's decoder: every frame decodes to exactly
// its raster, whether its colour table is the first frame's or its own, through pictures that
// fill the LZW table many times over, one pixel at a time (noise of 256 colours) and along long
// runs of one colour.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/PackedImage.h"
#include "picture/FileSink.h"
#include "picture/GifAnimation.h"
#include "tests/render/Picture.h"
#include "tests/render/RendererProcess.h"

namespace kestrune {
namespace {

using testing::FromRaster;
using testing::TScratchFolder;

// Colour i of a picture's colours, blue, green, red, all distinct for i below 256.
void PutColour(std::uint8_t* pixel, int i) {
  pixel[0] = static_cast<std::uint8_t>(i);
  pixel[1] = static_cast<std::uint8_t>(255 - i);
  pixel[2] = static_cast<std::uint8_t>(i * 7);
}

struct TGifCase {
  const char* name;
  int width, height;
  // The colour of each pixel, in order, from a random source seeded alike for every run.
  std::function<int(std::mt19937&)> colour;
  int colours;  // below 256, so that a second frame can add one
};

void PrintTo(const TGifCase& row, std::ostream* out) { *out << row.name; }

class GifEncoder : public ::testing::TestWithParam<TGifCase> {};

TEST_P(GifEncoder, EveryFrameDecodesToItsRaster) {
  const TGifCase& row = GetParam();
  std::mt19937 random(7);
  // Frame 0 sets the global table; frame 1 uses fewer of its colours; frame 2 adds one it
  // lacks and so carries its own table.
  std::vector<TMemoryImage> rasters(3);
  for (int frame = 0; frame < 3; ++frame) {
    TMemoryImage& image = rasters[static_cast<std::size_t>(frame)];
    image.SetRasterSize(row.width, row.height);
    for (int y = 0; y < row.height; ++y) {
      std::uint8_t* pixel = image.ScanLine(y);
      for (int x = 0; x < row.width; ++x, pixel += 3) {
        int colour = row.colour(random);
        if (frame == 1) colour /= 2;
        if (frame == 2 && (x + y) % 97 == 0) colour = row.colours;
        PutColour(pixel, colour);
      }
    }
  }

  const TScratchFolder folder;
  const std::string path = folder / "encoded.gif";
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(descriptor, 0);
  TFileSink sink(descriptor);
  TGifAnimation animation(sink, row.width, row.height);
  TIndexedImage indexed;
  TGifFrame frame;
  TPalette first;
  for (std::size_t i = 0; i < rasters.size(); ++i) {
    TGifAnimation::EncodeFrame(rasters[i], TRunEntries{}, 4, i == 0 ? nullptr : &first, indexed,
                               frame);
    if (i == 0) first = frame.Palette;
    ASSERT_TRUE(animation.AddFrame(frame));
  }
  ASSERT_TRUE(animation.Finish());
  close(descriptor);

  std::string error;
  const std::optional<std::vector<testing::TGifFrame>> frames = testing::ReadGif(path, error);
  ASSERT_TRUE(frames) << error;
  ASSERT_EQ(frames->size(), rasters.size());
  for (std::size_t i = 0; i < rasters.size(); ++i) {
    EXPECT_TRUE((*frames)[i].Picture == FromRaster(rasters[i])) << "frame " << i;
    EXPECT_EQ((*frames)[i].Delay, 4);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, GifEncoder,
    ::testing::Values(
        TGifCase{"NoiseOf255Colours", 300, 200,
                 [](std::mt19937& random) { return static_cast<int>(random() % 255); }, 255},
        // Runs of up to 6000 pixels, across rows, of three colours: the table fills with the
        // colours repeated.
        TGifCase{"LongRuns", 1500, 800,
                 [left = 0, colour = 0](std::mt19937& random) mutable {
                   if (left-- == 0) {
                     left = static_cast<int>(random() % 6000);
                     colour = static_cast<int>(random() % 3);
                   }
                   return colour;
                 },
                 3},
        // A line drawing's kind of picture: white with short strokes of two pens.
        TGifCase{"ShortStrokes", 700, 500,
                 [](std::mt19937& random) {
                   const unsigned draw = random() % 64;
                   return draw < 60 ? 0 : static_cast<int>(draw % 2) + 1;
                 },
                 3},
        TGifCase{"OnePixel", 1, 1, [](std::mt19937&) { return 1; }, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrune
