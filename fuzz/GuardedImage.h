#pragma once

// A raster for the fuzz targets that makes every stray write fatal. Each row is a heap block of
// exactly 3 * width bytes of its own, so AddressSanitizer stops a write one pixel left or right of
// a row, which a single block for the whole raster would let through into the next row. A row
// outside 0..height-1 is refused outright.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/RasterImage.h"

namespace kestrune::fuzzing {

class TGuardedImage final : public TRasterImage {
 public:
  int Width() const override { return width_; }
  int Height() const override { return height_; }

  std::uint8_t* ScanLine(int y) override {
    if (y < 0 || y >= height_) {
      std::fprintf(stderr, "ScanLine(%d) asked of a raster %d rows high\n", y, height_);
      std::abort();
    }
    return rows_[static_cast<std::size_t>(y)].get();
  }

  const std::uint8_t* Pixel(int x, int y) const {
    return rows_[static_cast<std::size_t>(y)].get() + 3 * x;
  }

  void SetPanelSize(int, int) override {}
  void ReleaseImageAlignment() override {}
  void NewRaster() override {
    width_ = 0;
    height_ = 0;
    rows_.clear();
  }
  void SetRasterSize(int width, int height) override {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    rows_.clear();
    for (int y = 0; y < height_; ++y)
      rows_.push_back(std::make_unique<std::uint8_t[]>(3 * static_cast<std::size_t>(width_)));
  }
  void SetImageControlSize(int, int) override {}
  void ShowImage() override {}

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::unique_ptr<std::uint8_t[]>> rows_;
};

// Stops the target with a message that says which property failed.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "FAILED: %s\n", what);
  std::abort();
}

}  // namespace kestrune::fuzzing
