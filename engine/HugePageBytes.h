#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/PackedImage.h"

namespace kestrune {

// Bytes in one block of memory that is cheap to touch, for pictures of up to 16384 x 16384
// pixels: the block is mapped at a 2 MiB boundary and offered to the kernel for transparent huge
// pages, so that the first pass over it (ClearImage) faults 2 MiB at a time rather than 4 KiB,
// and it is not zero-filled, since every caller clears it straight away. Where huge pages are not
// to be had it works as well with small ones.
class THugePageBytes {
 public:
  // The contents are undefined until cleared. Throws std::bad_alloc when memory runs out.
  void Resize(std::size_t size);
  std::uint8_t* Data() { return block_.get(); }
  const std::uint8_t* Data() const { return block_.get(); }

 private:
  struct TUnmap {
    std::size_t size;
    void operator()(std::uint8_t* block) const;
  };

  std::unique_ptr<std::uint8_t, TUnmap> block_;
};

// The renderer's raster.
using TBlockImage = TPackedImage<THugePageBytes>;

}  // namespace kestrune
