// The picture writer on open files: what it writes decodes to the raster, and a failed write
// reports the system's reason.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "engine/PackedImage.h"
#include "picture/PictureWriter.h"
#include "tests/render/Picture.h"
#include "tests/render/RendererProcess.h"

namespace kestrune {
namespace {

using testing::FromRaster;
using testing::ReadPng;
using testing::ReadPpm;
using testing::TPicture;
using testing::TScratchFolder;

// Every pixel a different mix, so that a swapped channel or a shifted row shows.
TMemoryImage Gradient(int width, int height) {
  TMemoryImage image;
  image.SetRasterSize(width, height);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* pixel = image.ScanLine(y);
    for (int x = 0; x < width; ++x, pixel += 3) {
      pixel[0] = static_cast<std::uint8_t>(7 * x);
      pixel[1] = static_cast<std::uint8_t>(11 * y);
      pixel[2] = static_cast<std::uint8_t>(x + y);
    }
  }
  return image;
}

std::optional<TPicture> Read(TPictureFormat format, const std::string& path, std::string& error) {
  return format == TPictureFormat::Png ? ReadPng(path, error) : ReadPpm(path, error);
}

struct TFormatCase {
  const char* name;
  TPictureFormat format;
};

void PrintTo(const TFormatCase& row, std::ostream* out) { *out << row.name; }

class PictureWriter : public ::testing::TestWithParam<TFormatCase> {};

TEST_P(PictureWriter, WritesPicturesThatDecodeToTheRaster) {
  const TScratchFolder folder;
  // 700 x 600 is more than one of the writer's blocks.
  for (const auto& [width, height] : {std::pair{1, 1}, {5, 3}, {700, 600}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    const TMemoryImage image = Gradient(width, height);
    const std::string path = folder / "picture";
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(descriptor, 0);
    EXPECT_EQ(WritePicture(image, GetParam().format, descriptor), "");
    close(descriptor);
    std::string error;
    const std::optional<TPicture> picture = Read(GetParam().format, path, error);
    ASSERT_TRUE(picture) << error;
    EXPECT_EQ(*picture, FromRaster(image));
  }
}

TEST_P(PictureWriter, ReportsTheSystemsReasonForAFailedWrite) {
  const TMemoryImage image = Gradient(300, 200);
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  EXPECT_EQ(WritePicture(image, GetParam().format, full), "No space left on device");
  close(full);
  const int readOnly = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(readOnly, 0);
  EXPECT_EQ(WritePicture(image, GetParam().format, readOnly), "Bad file descriptor");
  close(readOnly);
}

INSTANTIATE_TEST_SUITE_P(Formats, PictureWriter,
                         ::testing::Values(TFormatCase{"Png", TPictureFormat::Png},
                                           TFormatCase{"Ppm", TPictureFormat::Ppm}),
                         [](const auto& info) { return std::string(info.param.name); });

// A raster of exactly `count` colours, each run of `run` pixels the next one in turn, so that
// every colour appears. The odd width leaves a partly filled last byte at every depth, and runs of
// 11 start at every offset within a byte and cross row ends.
TMemoryImage Colours(int count, int run) {
  TMemoryImage image;
  image.SetRasterSize(37, 101);  // room for 300 runs of 11
  int next = 0;
  for (int y = 0; y < image.Height(); ++y) {
    std::uint8_t* pixel = image.ScanLine(y);
    for (int x = 0; x < image.Width(); ++x, pixel += 3) {
      // Colours that differ in one channel only, so that a mix-up of channels shows.
      const int colour = next / run % count;
      pixel[0] = static_cast<std::uint8_t>(colour % 7 * 40);
      pixel[1] = static_cast<std::uint8_t>(colour / 7 % 7 * 40);
      pixel[2] = static_cast<std::uint8_t>(colour / 49 * 40);
      next += 1;
    }
  }
  return image;
}

struct THeader {
  int bitDepth = 0;
  int colourType = 0;  // 2 RGB, 3 indexed
};

// From the PNG's first chunk, IHDR: width and height in bytes 16 to 23, then depth and type.
THeader ReadHeader(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char bytes[26] = {};
  file.read(bytes, sizeof bytes);
  return {static_cast<unsigned char>(bytes[24]), static_cast<unsigned char>(bytes[25])};
}

struct TColourCase {
  const char* name;
  int colours;
  int run;
  THeader header;
};

void PrintTo(const TColourCase& row, std::ostream* out) { *out << row.name; }

class PngOfFewColours : public ::testing::TestWithParam<TColourCase> {};

// The PNG takes the fewest bits that hold the picture, and decodes to the raster exactly.
TEST_P(PngOfFewColours, IsIndexedAtTheFewestBitsAndDecodesToTheRaster) {
  const TColourCase& colours = GetParam();
  const TScratchFolder folder;
  const TMemoryImage image = Colours(colours.colours, colours.run);
  const std::string path = folder / "picture.png";
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(descriptor, 0);
  EXPECT_EQ(WritePicture(image, TPictureFormat::Png, descriptor), "");
  close(descriptor);
  const THeader header = ReadHeader(path);
  EXPECT_EQ(header.bitDepth, colours.header.bitDepth);
  EXPECT_EQ(header.colourType, colours.header.colourType);
  std::string error;
  const std::optional<TPicture> picture = ReadPng(path, error);
  ASSERT_TRUE(picture) << error;
  EXPECT_EQ(*picture, FromRaster(image));
}

constexpr int Indexed = 3, Rgb = 2;

INSTANTIATE_TEST_SUITE_P(Colours, PngOfFewColours,
                         ::testing::Values(TColourCase{"One", 1, 1, {1, Indexed}},
                                           TColourCase{"Two", 2, 1, {1, Indexed}},
                                           TColourCase{"Three", 3, 1, {2, Indexed}},
                                           TColourCase{"Four", 4, 1, {2, Indexed}},
                                           TColourCase{"Five", 5, 1, {4, Indexed}},
                                           TColourCase{"Sixteen", 16, 1, {4, Indexed}},
                                           TColourCase{"Seventeen", 17, 1, {8, Indexed}},
                                           TColourCase{"TwoHundredFiftySix", 256, 1, {8, Indexed}},
                                           TColourCase{"TwoHundredFiftySeven", 257, 1, {8, Rgb}},
                                           TColourCase{"ThreeHundred", 300, 1, {8, Rgb}},
                                           TColourCase{"TwoInRuns", 2, 11, {1, Indexed}},
                                           TColourCase{"ThreeInRuns", 3, 11, {2, Indexed}},
                                           TColourCase{"FiveInRuns", 5, 11, {4, Indexed}},
                                           TColourCase{"SeventeenInRuns", 17, 11, {8, Indexed}},
                                           TColourCase{"ThreeHundredInRuns", 300, 11, {8, Rgb}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrune
