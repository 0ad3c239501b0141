#pragma once

// Picture files: raster (blue, green, red, rows top first) -> PNG or PPM encoder -> large blocks
// -> an open file. No Qt, so that the headless renderer and the desktop program write the same
// bytes. TPictureFile (picture/PictureFile.h) makes the file appear whole.

#include <optional>
#include <string>
#include <string_view>

#include "picture/RasterView.h"
#include "plot/RunEntries.h"

namespace kestrune {

enum class TPictureFormat { Png, Ppm };

// The format a file name asks for by its ending: ".png" or ".ppm", in any case.
std::optional<TPictureFormat> FormatOfFileName(std::string_view fileName);

// Whether a file name asks for an animated GIF (picture/GifAnimation.h): it ends in ".gif", in any
// case.
bool IsGifFileName(std::string_view fileName);

// Writes the raster to the open file at its current position as a 24-bit picture, top row first.
// Given the entries of the run that drew it, the picture carries them and its size as its
// settings (picture/PictureSettings.h); the same entries and raster give the same bytes. Returns an
// empty text when the whole picture was written, else the reason it was not: the system's for a
// failed write (e.g. "No space left on device"), else the encoder's. Throws std::bad_alloc when
// memory runs out. A build without libpng (KESTRUNE_PNG_AND_GIF off, as in WebAssembly) writes
// no PNG and says so.
std::string WritePicture(const TRasterView& image, TPictureFormat format, int descriptor,
                         const std::optional<TRunEntries>& settings = std::nullopt);

}  // namespace kestrune
