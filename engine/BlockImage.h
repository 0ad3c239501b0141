#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/RasterImage.h"

namespace kestrune {

// A raster in one block of memory that is cheap to touch, for pictures of up to 16384 x 16384
// pixels: the block is mapped at a 2 MiB boundary and offered to the kernel for transparent huge
// pages, so that the first pass over it (ClearImage) faults 2 MiB at a time rather than 4 KiB,
// and it is not zero-filled, since every caller clears it straight away. Where huge pages are not
// to be had it works as well with small ones. Rows are packed top to bottom with no padding.
class TBlockImage final : public TRasterImage {
 public:
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  std::uint8_t* ScanLine(int y) override { return block_.get() + RowOffset(y); }
  const std::uint8_t* ScanLine(int y) const { return block_.get() + RowOffset(y); }

  void SetPanelSize(int, int) override {}
  void ReleaseImageAlignment() override {}
  void NewRaster() override;
  // The contents are undefined until cleared. Throws std::bad_alloc when memory runs out.
  void SetRasterSize(int width, int height) override;
  void SetImageControlSize(int, int) override {}
  void ShowImage() override {}

  const std::uint8_t* Bytes() const { return block_.get(); }

 private:
  struct TUnmap {
    std::size_t size;
    void operator()(std::uint8_t* block) const;
  };

  std::size_t RowOffset(int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) * 3;
  }

  int width_ = 0;
  int height_ = 0;
  std::unique_ptr<std::uint8_t, TUnmap> block_;
};

}  // namespace kestrune
