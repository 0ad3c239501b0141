#include "tests/render/Picture.h"

#include <png.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace kestrune::testing {

TPicture FromRaster(const TMemoryImage& image) {
  TPicture picture{image.Width(), image.Height(), image.Bytes()};
  for (std::size_t i = 0; i + 2 < picture.Rgb.size(); i += 3)
    std::swap(picture.Rgb[i], picture.Rgb[i + 2]);
  return picture;
}

std::optional<TPicture> ReadPng(const std::string& path, std::string& error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    error = png.message;
    return std::nullopt;
  }
  // An indexed picture is read through its palette.
  if ((png.format & ~PNG_FORMAT_FLAG_COLORMAP) != PNG_FORMAT_RGB) {
    error = "not 8-bit RGB or indexed RGB (format " + std::to_string(png.format) + ")";
    png_image_free(&png);
    return std::nullopt;
  }
  png.format = PNG_FORMAT_RGB;
  TPicture picture{static_cast<int>(png.width), static_cast<int>(png.height), {}};
  picture.Rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, picture.Rgb.data(), 0, nullptr)) {
    error = png.message;
    return std::nullopt;
  }
  return picture;
}

std::optional<TPicture> ReadPpm(const std::string& path, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), {}};
  std::istringstream header(bytes);
  std::string magic;
  int width = 0, height = 0, maximum = 0;
  header >> magic >> std::ws;
  // Comment lines, such as the settings, may follow the magic.
  while (header.peek() == '#') {
    std::string comment;
    std::getline(header, comment);
    header >> std::ws;
  }
  header >> width >> height >> maximum;
  if (!header || magic != "P6" || maximum != 255 || width <= 0 || height <= 0) {
    error = "not a binary 8-bit PPM";
    return std::nullopt;
  }
  // One whitespace character ends the header.
  const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
  const std::size_t size = std::size_t(width) * height * 3;
  if (bytes.size() != start + size) {
    error = "holds " + std::to_string(bytes.size() - start) + " pixel bytes, not " +
            std::to_string(size);
    return std::nullopt;
  }
  return TPicture{width, height, std::vector<std::uint8_t>(bytes.begin() + start, bytes.end())};
}

bool WritePng(const TPicture& picture, const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = picture.Width;
  png.height = picture.Height;
  png.format = PNG_FORMAT_RGB;
  const bool written =
      png_image_write_to_file(&png, path.c_str(), 0, picture.Rgb.data(), 0, nullptr) != 0;
  png_image_free(&png);
  return written;
}

TPicture Difference(const TPicture& expected, const TPicture& actual, int& differing) {
  TPicture difference{expected.Width, expected.Height,
                      std::vector<std::uint8_t>(expected.Rgb.size())};
  differing = 0;
  for (std::size_t i = 0; i < expected.Rgb.size(); i += 3) {
    const bool same =
        std::equal(expected.Rgb.begin() + i, expected.Rgb.begin() + i + 3, actual.Rgb.begin() + i);
    for (std::size_t c = 0; c < 3; ++c)
      difference.Rgb[i + c] = same ? 255 - (255 - expected.Rgb[i + c]) / 4 : 0;
    differing += same ? 0 : 1;
  }
  return difference;
}

}  // namespace kestrune::testing
