#include <array>
#include <cstddef>
#include <cstring>

#include "engine/DrawState.h"

namespace kestrune {

void TDrawState::SetImageSize(int W, int H) {
  image_.SetPanelSize(W, H);
  image_.ReleaseImageAlignment();
  image_.NewRaster();
  image_.SetRasterSize(W, H);
  image_.SetImageControlSize(W, H);
  image_.ShowImage();
}

// The bytes are those of writing B, G, R to every pixel of every row in turn; they are only
// stored many at a time. A grey (white above all, which every run clears to) has three equal
// bytes, and a row of it is one memset. Any other colour is written as whole blocks of 16
// pixels, 48 bytes, copied from a block made up beforehand, and then the pixels left at the
// row's end one by one.
void TDrawState::ClearImage(std::uint8_t R, std::uint8_t G, std::uint8_t B) {
  const int width = image_.Width();
  const int height = image_.Height();
  if (width <= 0 || height <= 0) return;
  image_.Written({0, 0}, {width - 1, height - 1});
  const std::size_t rowBytes = 3 * static_cast<std::size_t>(width);
  if (R == G && G == B) {
    for (int y = 0; y < height; ++y) std::memset(image_.ScanLine(y), B, rowBytes);
    return;
  }
  constexpr std::size_t BlockPixels = 16;
  std::array<std::uint8_t, 3 * BlockPixels> block;
  for (std::size_t x = 0; x < BlockPixels; ++x) {
    block[3 * x] = B;
    block[3 * x + 1] = G;
    block[3 * x + 2] = R;
  }
  const std::size_t blockBytes = rowBytes - rowBytes % block.size();
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = image_.ScanLine(y);
    for (std::size_t i = 0; i < blockBytes; i += block.size())
      std::memcpy(row + i, block.data(), block.size());
    for (std::size_t i = blockBytes; i < rowBytes; i += 3) {
      row[i] = B;
      row[i + 1] = G;
      row[i + 2] = R;
    }
  }
}

}  // namespace kestrune
