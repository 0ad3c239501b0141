#pragma once

// Picture files: raster (blue, green, red, rows top first) -> PNG or PPM encoder -> large blocks
// -> an open file. No Qt, so that the headless renderer and the desktop program write the same
// bytes. Making the file appear whole (a temporary file, fsync, rename) is the caller's part.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/BlockImage.h"
#include "engine/MemoryImage.h"

namespace kestrune {

enum class TPictureFormat { Png, Ppm };

// The format a file name asks for by its ending: ".png" or ".ppm", in any case.
std::optional<TPictureFormat> FormatOfFileName(std::string_view fileName);

// The pixels a picture is made of: Height rows top first, each Width pixels of blue, green, red,
// row starts Stride bytes apart.
struct TPixelRows {
  const std::uint8_t* First = nullptr;
  int Width = 0;
  int Height = 0;
  std::size_t Stride = 0;

  const std::uint8_t* Row(int y) const { return First + static_cast<std::size_t>(y) * Stride; }
};

TPixelRows PixelRows(const TMemoryImage& image);
TPixelRows PixelRows(const TBlockImage& image);

// Writes the pixels to the open file at its current position, top row first: a PNG indexed when
// the pixels have at most 256 colours, else 24-bit RGB, or a 24-bit PPM.
// Returns an empty text when the whole picture was written, else the reason it was not: the
// system's for a failed write (e.g. "No space left on device"), else the encoder's. Throws
// std::bad_alloc when memory runs out.
std::string WritePicture(const TPixelRows& pixels, TPictureFormat format, int descriptor);

template <typename Image>
std::string WritePicture(const Image& image, TPictureFormat format, int descriptor) {
  return WritePicture(PixelRows(image), format, descriptor);
}

}  // namespace kestrune
