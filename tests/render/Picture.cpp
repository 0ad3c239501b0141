/*
 * Turns rasters and PNG, PPM and GIF files into one form, tightly packed rows of three-byte
 * pixels, so that pictures from different sources can be compared byte for byte. The three readers
 * return nothing on failure and then put the reason in `error`, which they leave untouched on
 * success. A comparison yields both a count and a picture of the mismatches, which can be saved as
 * a PNG.
 */
#include "tests/render/Picture.h"

#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace kestrune::testing {

// Swaps the first and third byte of each pixel in a copy of the image's bytes, turning blue,
// green, red into red, green, blue. The image itself stays as it was.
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
  // Must come before the size is computed, since PNG_IMAGE_SIZE depends on the format, and it
  // makes libpng expand palette indices to RGB.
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
  // A file that cannot be opened gives no bytes, so it fails the header check below instead of
  // needing one of its own.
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
  // Widening the width first keeps the product out of int arithmetic. A 20x10 picture needs 600
  // bytes, and both missing and surplus bytes are refused.
  const std::size_t size = std::size_t(width) * height * 3;
  if (bytes.size() != start + size) {
    error = "holds " + std::to_string(bytes.size() - start) + " pixel bytes, not " +
            std::to_string(size);
    return std::nullopt;
  }
  return TPicture{width, height, std::vector<std::uint8_t>(bytes.begin() + start, bytes.end())};
}

// `Rgb` must hold Width * Height * 3 bytes, because the row stride of 0 tells libpng that rows
// follow each other without padding.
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

// Both pictures must have the same size, which the caller has to ensure: the loop runs over
// `expected` and reads `actual` at the same offsets.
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

std::optional<std::vector<TGifFrame>> ReadGif(const std::string& path, std::string& error) {
  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  if (gif == nullptr) {
    error = GifErrorString(code);
    return std::nullopt;
  }
  if (DGifSlurp(gif) == GIF_ERROR) {
    error = GifErrorString(gif->Error);
    DGifCloseFile(gif, nullptr);
    return std::nullopt;
  }
  std::vector<TGifFrame> frames;
  // Starts black and is carried from frame to frame without being cleared, so pixels a frame
  // leaves out show what earlier frames drew.
  TPicture canvas{gif->SWidth, gif->SHeight,
                  std::vector<std::uint8_t>(std::size_t(gif->SWidth) * gif->SHeight * 3)};
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& place = image.ImageDesc;
    // A frame's own colour table takes precedence over the one shared by the whole file.
    const ColorMapObject* table = place.ColorMap != nullptr ? place.ColorMap : gif->SColorMap;
    TGifFrame frame;
    GraphicsControlBlock control{};
    if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) frame.Delay = control.DelayTime;
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      if (block.Function == COMMENT_EXT_FUNC_CODE ||
          (block.Function == CONTINUE_EXT_FUNC_CODE && e > 0 &&
           image.ExtensionBlocks[e - 1].Function == COMMENT_EXT_FUNC_CODE))
        frame.Comment.append(reinterpret_cast<const char*>(block.Bytes), block.ByteCount);
    }
    // Checked before drawing, as the pixel offsets below are not checked against the canvas again.
    if (table == nullptr || place.Left < 0 || place.Top < 0 ||
        place.Left + place.Width > canvas.Width || place.Top + place.Height > canvas.Height) {
      error = "frame " + std::to_string(i) + " has no colour table or lies outside the screen";
      DGifCloseFile(gif, nullptr);
      return std::nullopt;
    }
    for (int y = 0; y < place.Height; ++y) {
      for (int x = 0; x < place.Width; ++x) {
        const int index = image.RasterBits[std::size_t(y) * place.Width + x];
        // Tested before the range check, so a transparent index may lie beyond the colour table.
        if (index == control.TransparentColor) continue;
        if (index >= table->ColorCount) {
          error = "frame " + std::to_string(i) + " has an index beyond its colour table";
          DGifCloseFile(gif, nullptr);
          return std::nullopt;
        }
        const GifColorType colour = table->Colors[index];
        // The raster is indexed by the frame's width but the canvas by its own: on a canvas 10
        // wide, the first pixel of a frame at left 2, top 1 lands at byte (1 * 10 + 2) * 3 = 36.
        std::uint8_t* pixel =
            &canvas.Rgb[(std::size_t(place.Top + y) * canvas.Width + place.Left + x) * 3];
        pixel[0] = colour.Red;
        pixel[1] = colour.Green;
        pixel[2] = colour.Blue;
      }
    }
    // A full copy, so drawing later frames does not alter this one.
    frame.Picture = canvas;
    frames.push_back(std::move(frame));
  }
  DGifCloseFile(gif, nullptr);
  return frames;
}

}  // namespace kestrune::testing
