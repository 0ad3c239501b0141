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

void TDrawState::ClearImage(std::uint8_t R, std::uint8_t G, std::uint8_t B) {
  const int width = image_.Width();
  const int height = image_.Height();
  if (width <= 0 || height <= 0) return;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = image_.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      row[3 * x] = B;
      row[3 * x + 1] = G;
      row[3 * x + 2] = R;
    }
  }
}

}  // namespace kestrune
