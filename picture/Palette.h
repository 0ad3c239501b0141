#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "picture/RasterView.h"

namespace kestrune {

// The distinct colours of a raster that holds at most 256 of them, in the order they first appear
// (rows top first). Such a picture fits an indexed PNG of 1, 2, 4 or 8 bits a pixel.
class TPalette {
 public:
  static constexpr int LargestSize = 256;

  // Counts the raster's colours, stopping at the first one too many: nullopt then.
  static std::optional<TPalette> Of(const TRasterView& image);

  int Size() const { return static_cast<int>(colours_.size()); }
  // Colour i as red, green, blue.
  std::array<std::uint8_t, 3> Colour(int i) const;
  // The fewest bits of 1, 2, 4 and 8 that hold every index.
  int BitDepth() const;
  // Whether every colour of `other` is one of this palette's.
  bool Holds(const TPalette& other) const;
  // The index here of colour i of `other`; -1 when this palette lacks it.
  int IndexOf(const TPalette& other, int i) const {
    return Find(other.colours_[static_cast<std::size_t>(i)]);
  }

  // Row y of the raster as indices of `BitDepth()` bits, leftmost pixel in the highest bits of the
  // first byte, the last byte padded with zero bits. `row` holds (width * BitDepth() + 7) / 8
  // bytes.
  void IndexRow(const TRasterView& image, int y, std::uint8_t* row) const {
    IndexRow(image, y, row, BitDepth());
  }
  // The same at `depth` bits a pixel, at least BitDepth(): 8 gives a byte a pixel. Every pixel's
  // colour must be one of the palette's.
  void IndexRow(const TRasterView& image, int y, std::uint8_t* row, int depth) const;

 private:
  // A pixel's three bytes as one key; 0 marks a free slot, so every key has bit 24 set.
  static std::uint32_t Key(const std::uint8_t* pixel) {
    return 0x1000000u | pixel[0] | std::uint32_t{pixel[1]} << 8 | std::uint32_t{pixel[2]} << 16;
  }
  // An open-addressing table at most a quarter full, so that a look-up rarely probes twice.
  static constexpr std::uint32_t Slots = 1024;
  static std::uint32_t Slot(std::uint32_t key) { return (key * 0x9E3779B1u) >> 22; }

  // The index of a key; -1 when it is not there.
  int Find(std::uint32_t key) const;
  // Puts a key in the table unless it is there already; returns its index, -1 when the palette
  // is full.
  int Add(std::uint32_t key);

  friend class TIndexedImage;

  std::vector<std::uint32_t> colours_;  // keys, in order of first appearance
  std::vector<std::uint32_t> keys_ = std::vector<std::uint32_t>(Slots);
  std::vector<std::uint8_t> indices_ = std::vector<std::uint8_t>(Slots);
};

// A raster of at most 256 colours as runs of one colour's index, row after row, with its palette,
// from one pass over the raster: a sweep's frame is encoded from it without scanning its colours
// a second time. A run takes four bytes, and a line drawing has few, mostly long ones, but a
// picture of a new colour at every pixel has as many as pixels, a raster and a third: a single
// picture is therefore indexed row by row instead (TPalette::IndexRow). Kept from frame to frame,
// it reuses its room.
class TIndexedImage {
 public:
  // The longest run kept whole; a longer one is kept as several.
  static constexpr std::size_t LargestRun = 0xffffff;

  // Indexes the raster, its colours in order of first appearance as TPalette::Of gives them.
  // False when it has more than 256 colours; the image then holds nothing usable. Throws
  // std::bad_alloc.
  bool Index(const TRasterView& image);

  int Width() const { return width_; }
  int Height() const { return height_; }
  const TPalette& Palette() const { return palette_; }
  // Each run as its index in the top byte and its length, at least 1, in the lower three. A row's
  // runs add up to its width; none goes on into the next row.
  const std::vector<std::uint32_t>& Runs() const { return runs_; }
  static unsigned RunIndex(std::uint32_t run) { return run >> 24; }
  static std::size_t RunLength(std::uint32_t run) { return run & LargestRun; }
  // Packs the row that starts at run `first` at `depth` bits a pixel, at least the palette's
  // BitDepth(), as TPalette::IndexRow packs it. Returns the run that starts the next row.
  std::size_t PackRow(std::size_t first, std::uint8_t* row, int depth) const;

 private:
  int width_ = 0, height_ = 0;
  TPalette palette_;
  std::vector<std::uint32_t> runs_;
};

}  // namespace kestrune
