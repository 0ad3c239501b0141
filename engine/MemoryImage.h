#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/RasterImage.h"

namespace kestrune {

// A raster in plain memory, rows packed top to bottom with no padding. The image's size is the
// raster's size.
class TMemoryImage final : public TRasterImage {
 public:
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  std::uint8_t* ScanLine(int y) override { return pixels_.data() + RowOffset(y); }
  const std::uint8_t* ScanLine(int y) const { return pixels_.data() + RowOffset(y); }

  void SetPanelSize(int, int) override {}
  void ReleaseImageAlignment() override {}
  void NewRaster() override;
  void SetRasterSize(int width, int height) override;
  void SetImageControlSize(int, int) override {}
  void ShowImage() override {}

  const std::vector<std::uint8_t>& Bytes() const { return pixels_; }

 private:
  std::size_t RowOffset(int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) * 3;
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace kestrune
