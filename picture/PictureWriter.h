#pragma once

// Picture files: raster (blue, green, red, rows top first) -> PNG or PPM encoder -> large blocks
// -> an open file. No Qt, so that the headless renderer and the desktop program write the same
// bytes. TPictureFile (picture/PictureFile.h) makes the file appear whole.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "picture/Palette.h"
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

// The same bytes, made in memory into `bytes` (its room reused), for the frames of a sweep,
// encoded on several threads and written to their files in order. `indexed` is the raster indexed
// already (TIndexedImage), so that a PNG does not scan its colours again; nullptr where the
// raster has more than 256 colours. Returns an empty text, or the encoder's reason for failing.
// Throws std::bad_alloc.
std::string EncodePicture(const TRasterView& image, const TIndexedImage* indexed,
                          TPictureFormat format, const TRunEntries& settings,
                          std::vector<std::uint8_t>& bytes);

}  // namespace kestrune
