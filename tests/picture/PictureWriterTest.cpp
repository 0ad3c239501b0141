// The picture writer on open files: what it writes decodes to the raster, and a failed write
// reports the system's reason.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <ostream>
#include <string>

#include "engine/MemoryImage.h"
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

}  // namespace
}  // namespace kestrune
