#pragma once

// Pictures as the renderer's tests see them: 8-bit red, green, blue, rows top first.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/PackedImage.h"

namespace kestrune::testing {

struct TPicture {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Rgb;

  friend bool operator==(const TPicture&, const TPicture&) = default;
};

TPicture FromRaster(const TMemoryImage& image);

// Reads a PNG as 24-bit RGB. Fails on anything that is not a PNG, or not 8-bit RGB or indexed
// RGB without alpha, so that a picture of the wrong kind is not quietly converted.
std::optional<TPicture> ReadPng(const std::string& path, std::string& error);
std::optional<TPicture> ReadPpm(const std::string& path, std::string& error);
bool WritePng(const TPicture& picture, const std::string& path);

// One frame of an animated GIF as it shows: the image drawn over the frames before it.
struct TGifFrame {
  TPicture Picture;
  int Delay = -1;       // hundredths of a second; -1 without a graphic control extension
  std::string Comment;  // the comments before the frame, joined
};

// Reads every frame of a GIF through giflib's decoder.
std::optional<std::vector<TGifFrame>> ReadGif(const std::string& path, std::string& error);

// Differing pixels in black, equal ones as a faint copy of `expected`.
TPicture Difference(const TPicture& expected, const TPicture& actual, int& differing);

}  // namespace kestrune::testing
