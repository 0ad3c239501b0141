#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/RasterImage.h"

namespace kestrune {

// A raster in memory, rows packed top to bottom with no padding. The image's size is the
// raster's. `Storage` holds the bytes: Resize(size) gives it room for `size` of them (the old ones
// gone first), and Data() is the first. A storage that can hand out all its bytes as one value
// has Bytes(), and the image's Bytes() passes that on.
template <typename Storage>
class TPackedImage final : public TRasterImage {
 public:
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  std::uint8_t* ScanLine(int y) override { return storage_.Data() + RowOffset(y); }
  const std::uint8_t* ScanLine(int y) const { return storage_.Data() + RowOffset(y); }

  void SetPanelSize(int, int) override {}
  void ReleaseImageAlignment() override {}
  void NewRaster() override {
    width_ = 0;
    height_ = 0;
    storage_.Resize(0);
  }
  // Throws std::bad_alloc when memory runs out.
  void SetRasterSize(int width, int height) override {
    // The old raster goes first, so that no more than one is ever held.
    NewRaster();
    width = std::max(width, 0);
    height = std::max(height, 0);
    storage_.Resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    width_ = width;
    height_ = height;
  }
  void SetImageControlSize(int, int) override {}
  void ShowImage() override {}

  decltype(auto) Bytes() const { return storage_.Bytes(); }

 private:
  std::size_t RowOffset(int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) * 3;
  }

  int width_ = 0;
  int height_ = 0;
  Storage storage_;
};

// Bytes in a vector, zero-filled when sized: what the tests and benchmarks draw into.
class TVectorBytes {
 public:
  void Resize(std::size_t size) { bytes_.assign(size, 0); }
  std::uint8_t* Data() { return bytes_.data(); }
  const std::uint8_t* Data() const { return bytes_.data(); }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

using TMemoryImage = TPackedImage<TVectorBytes>;

}  // namespace kestrune
