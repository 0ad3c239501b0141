#include "picture/Palette.h"

#include <cstring>

namespace kestrune {

namespace {

// How many pixels from `pixel` on, before `end`, have the colour of the pixel at `colour`. A line
// drawing is mostly long runs of its background, and both passes over the raster (counting the
// colours, then writing indices) go through a run eight pixels, 24 bytes, at a time. The two
// passes were half of a 16384 x 16384 render; going by runs took it from 750 to 612 ms. The
// first eight pixels are looked at one by one, since in a dense drawing most runs are a stroke a
// pixel or two long and end before a block is worth making: a 72-frame GIF sweep took 193 -> 181
// ms at 500 x 500 and 1413 -> 1289 ms at 2000 x 2000 of CPU (medians of 5).
std::size_t RunLength(const std::uint8_t* colour, const std::uint8_t* pixel,
                      const std::uint8_t* end) {
  const std::uint8_t* const start = pixel;
  for (int i = 0; i < 8; ++i, pixel += 3)
    if (pixel == end || std::memcmp(pixel, colour, 3) != 0)
      return static_cast<std::size_t>(pixel - start) / 3;
  constexpr std::size_t Block = 8 * 3;
  std::uint8_t block[Block];
  for (std::size_t i = 0; i < Block; i += 3) std::memcpy(block + i, colour, 3);
  while (static_cast<std::size_t>(end - pixel) >= Block && std::memcmp(pixel, block, Block) == 0)
    pixel += Block;
  while (pixel != end && std::memcmp(pixel, colour, 3) == 0) pixel += 3;
  return static_cast<std::size_t>(pixel - start) / 3;
}

// Packs runs of one index into a row at `depth` bits a pixel, leftmost pixel in the highest bits
// of a byte, the last byte padded with zero bits.
class TRowPacker {
 public:
  TRowPacker(std::uint8_t* row, int depth)
      : row_(row),
        depth_(depth),
        perByte_(8 / depth),
        // An index repeated across a whole byte: 0b11 at two bits a pixel gives 0b11111111.
        repeat_(depth == 1   ? 0xff
                : depth == 2 ? 0x55
                : depth == 4 ? 0x11
                             : 0x01) {}

  // The run fills the byte begun, then whole bytes at once, then begins the next.
  void Put(unsigned index, std::size_t run) {
    for (; run > 0 && filled_ > 0; --run) PutOne(index);
    const std::size_t wholeBytes = run / static_cast<std::size_t>(perByte_);
    std::memset(row_, static_cast<int>(index * repeat_), wholeBytes);
    row_ += wholeBytes;
    for (run -= wholeBytes * static_cast<std::size_t>(perByte_); run > 0; --run) PutOne(index);
  }

  void Finish() {
    if (filled_ > 0) *row_ = static_cast<std::uint8_t>(byte_ << (depth_ * (perByte_ - filled_)));
  }

 private:
  void PutOne(unsigned index) {
    byte_ = byte_ << depth_ | index;
    if (++filled_ == perByte_) {
      *row_++ = static_cast<std::uint8_t>(byte_);
      byte_ = 0;
      filled_ = 0;
    }
  }

  std::uint8_t* row_;
  int depth_, perByte_;
  unsigned repeat_;
  unsigned byte_ = 0;
  int filled_ = 0;
};

}  // namespace

int TPalette::Find(std::uint32_t key) const {
  for (std::uint32_t slot = Slot(key);; slot = (slot + 1) % Slots) {
    if (keys_[slot] == key) return indices_[slot];
    if (keys_[slot] == 0) return -1;
  }
}

int TPalette::Add(std::uint32_t key) {
  std::uint32_t slot = Slot(key);
  while (keys_[slot] != 0) {
    if (keys_[slot] == key) return indices_[slot];
    slot = (slot + 1) % Slots;
  }
  if (colours_.size() == LargestSize) return -1;
  keys_[slot] = key;
  indices_[slot] = static_cast<std::uint8_t>(colours_.size());
  colours_.push_back(key);
  return indices_[slot];
}

std::optional<TPalette> TPalette::Of(const TRasterView& image) {
  TPalette palette;
  const std::size_t rowBytes = 3 * static_cast<std::size_t>(image.Width());
  std::uint32_t last = 0;
  for (int y = 0; y < image.Height(); ++y) {
    const std::uint8_t* pixel = image.ScanLine(y);
    for (const std::uint8_t* end = pixel + rowBytes; pixel != end;) {
      // Runs of one colour are the rule in a line drawing: only a change needs the table.
      const std::uint32_t key = Key(pixel);
      if (key != last) {
        if (palette.Add(key) < 0) return std::nullopt;
        last = key;
      }
      pixel += 3 * RunLength(pixel, pixel, end);
    }
  }
  return palette;
}

std::array<std::uint8_t, 3> TPalette::Colour(int i) const {
  const std::uint32_t key = colours_[static_cast<std::size_t>(i)];
  return {static_cast<std::uint8_t>(key >> 16), static_cast<std::uint8_t>(key >> 8),
          static_cast<std::uint8_t>(key)};
}

int TPalette::BitDepth() const {
  const std::size_t size = colours_.size();
  return size <= 2 ? 1 : size <= 4 ? 2 : size <= 16 ? 4 : 8;
}

bool TPalette::Holds(const TPalette& other) const {
  for (const std::uint32_t key : other.colours_)
    if (Find(key) < 0) return false;
  return true;
}

void TPalette::IndexRow(const TRasterView& image, int y, std::uint8_t* row, int depth) const {
  const std::uint8_t* pixel = image.ScanLine(y);
  const std::uint8_t* const end = pixel + 3 * static_cast<std::size_t>(image.Width());
  TRowPacker packer(row, depth);
  std::uint32_t last = 0;
  unsigned index = 0;
  while (pixel != end) {
    const std::uint32_t key = Key(pixel);
    if (key != last) {
      last = key;
      index = static_cast<unsigned>(Find(key));
    }
    const std::size_t run = RunLength(pixel, pixel, end);
    pixel += 3 * run;
    packer.Put(index, run);
  }
  packer.Finish();
}

bool TIndexedImage::Index(const TRasterView& image) {
  palette_ = TPalette();
  width_ = image.Width();
  height_ = image.Height();
  runs_.clear();
  const std::size_t rowBytes = 3 * static_cast<std::size_t>(width_);
  std::uint32_t last = 0;
  std::uint32_t index = 0;
  for (int y = 0; y < height_; ++y) {
    const std::uint8_t* pixel = image.ScanLine(y);
    for (const std::uint8_t* end = pixel + rowBytes; pixel != end;) {
      const std::uint32_t key = TPalette::Key(pixel);
      if (key != last) {
        const int added = palette_.Add(key);
        if (added < 0) return false;
        index = static_cast<std::uint32_t>(added) << 24;
        last = key;
      }
      std::size_t run = ::kestrune::RunLength(pixel, pixel, end);
      pixel += 3 * run;
      for (; run > LargestRun; run -= LargestRun) runs_.push_back(index | LargestRun);
      runs_.push_back(index | static_cast<std::uint32_t>(run));
    }
  }
  return true;
}

std::size_t TIndexedImage::PackRow(std::size_t first, std::uint8_t* row, int depth) const {
  TRowPacker packer(row, depth);
  std::size_t run = first;
  for (std::size_t left = static_cast<std::size_t>(width_); left > 0; ++run) {
    packer.Put(RunIndex(runs_[run]), RunLength(runs_[run]));
    left -= RunLength(runs_[run]);
  }
  packer.Finish();
  return run;
}

}  // namespace kestrune
