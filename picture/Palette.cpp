#include "picture/Palette.h"

namespace kestrune {

int TPalette::Find(std::uint32_t key) const {
  for (std::uint32_t slot = Slot(key);; slot = (slot + 1) % Slots) {
    if (keys_[slot] == key) return indices_[slot];
    if (keys_[slot] == 0) return -1;
  }
}

bool TPalette::Add(std::uint32_t key) {
  std::uint32_t slot = Slot(key);
  while (keys_[slot] != 0) {
    if (keys_[slot] == key) return true;
    slot = (slot + 1) % Slots;
  }
  if (colours_.size() == LargestSize) return false;
  keys_[slot] = key;
  indices_[slot] = static_cast<std::uint8_t>(colours_.size());
  colours_.push_back(key);
  return true;
}

std::optional<TPalette> TPalette::Of(const TRasterView& image) {
  TPalette palette;
  const std::size_t rowBytes = 3 * static_cast<std::size_t>(image.Width());
  std::uint32_t last = 0;
  for (int y = 0; y < image.Height(); ++y) {
    const std::uint8_t* pixel = image.ScanLine(y);
    for (const std::uint8_t* end = pixel + rowBytes; pixel != end; pixel += 3) {
      // Runs of one colour are the rule in a line drawing: only a change needs the table.
      const std::uint32_t key = Key(pixel);
      if (key == last) continue;
      if (!palette.Add(key)) return std::nullopt;
      last = key;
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

void TPalette::IndexRow(const TRasterView& image, int y, std::uint8_t* row) const {
  const int depth = BitDepth();
  const int perByte = 8 / depth;
  const std::uint8_t* pixel = image.ScanLine(y);
  std::uint32_t last = 0;
  int lastIndex = 0;
  unsigned byte = 0;
  int filled = 0;
  for (int x = 0; x < image.Width(); ++x, pixel += 3) {
    const std::uint32_t key = Key(pixel);
    if (key != last) {
      last = key;
      lastIndex = Find(key);
    }
    byte = byte << depth | static_cast<unsigned>(lastIndex);
    if (++filled == perByte) {
      *row++ = static_cast<std::uint8_t>(byte);
      byte = 0;
      filled = 0;
    }
  }
  if (filled > 0) *row = static_cast<std::uint8_t>(byte << (depth * (perByte - filled)));
}

}  // namespace kestrune
